#pragma once

#include <QByteArrayView>
#include <QTypeInfo>
#include <QtGlobal>
#include <optional>
#include <type_traits>

// One field of a parsed message. A field from the parser has exactly one of varint (wire type 0)
// and bytes (wire type 2).
struct ProtobufField {
    qint64 number = 0;
    std::optional<quint64> varint;
    // Points into the buffer of the message the field came from; valid while that message, or a
    // copy of it, lives.
    std::optional<QByteArrayView> bytes;

    friend bool operator==(const ProtobufField& a, const ProtobufField& b) {
        return a.number == b.number && a.varint == b.varint && a.bytes == b.bytes;
    }
};
// Lists of fields are copied as plain memory.
static_assert(std::is_trivially_copyable_v<ProtobufField>);
Q_DECLARE_TYPEINFO(ProtobufField, Q_PRIMITIVE_TYPE);
