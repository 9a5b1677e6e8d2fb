#pragma once

#include <QByteArrayView>
#include <QTypeInfo>
#include <QtGlobal>
#include <optional>
#include <type_traits>

// One field of a parsed message: a varint (wire type 0) or a payload (wire type 2). Kept small,
// as a reply may hold a great many: the value and the payload share their room.
class ProtobufField {
public:
    static ProtobufField ofVarint(qint64 number, quint64 value) {
        ProtobufField field(number, varintSize);
        field.m_varint = value;
        return field;
    }
    // The payload stays in the buffer of the message the field came from: valid while that
    // message, or a copy of it, lives.
    static ProtobufField ofBytes(qint64 number, QByteArrayView payload) {
        ProtobufField field(number, payload.size());
        field.m_payload = payload.data();
        return field;
    }

    [[nodiscard]] qint64 number() const { return m_number; }
    [[nodiscard]] std::optional<quint64> varint() const {
        return m_size == varintSize ? std::optional(m_varint) : std::nullopt;
    }
    [[nodiscard]] std::optional<QByteArrayView> bytes() const {
        return m_size == varintSize ? std::nullopt
                                    : std::optional(QByteArrayView(m_payload, m_size));
    }

    friend bool operator==(const ProtobufField& a, const ProtobufField& b) {
        return a.number() == b.number() && a.varint() == b.varint() && a.bytes() == b.bytes();
    }

private:
    static constexpr qsizetype varintSize = -1;

    ProtobufField(qint64 number, qsizetype size) : m_number(number), m_size(size) {}

    qint64 m_number;
    qsizetype m_size; // of the payload; varintSize for a varint field
    union {
        quint64 m_varint;
        const char* m_payload;
    };
};
// Lists of fields are copied as plain memory.
static_assert(std::is_trivially_copyable_v<ProtobufField>);
static_assert(sizeof(ProtobufField) == 24);
Q_DECLARE_TYPEINFO(ProtobufField, Q_PRIMITIVE_TYPE);
