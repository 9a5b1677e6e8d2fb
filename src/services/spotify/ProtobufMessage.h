#pragma once

#include "services/spotify/ProtobufField.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// A protocol-buffer message read without a schema: its fields in wire order, every occurrence of a
// number kept. Nested messages stay as payloads until messageFields() parses them.
//
// Payloads are views into one buffer that the message shares (implicitly) with its copies and
// with the nested messages it hands out, so parsing allocates nothing per field.
class ProtobufMessage {
public:
    // The most fields one message may hold: far more than any real reply has, few enough that a
    // reply of one-byte fields cannot take memory many times its size. More is malformed.
    static constexpr qsizetype maxFields = 100'000;

    ProtobufMessage() = default;

    // Throws ProtobufWireError; nothing read before the failure is kept.
    static ProtobufMessage parse(QByteArray data);

    [[nodiscard]] const QList<ProtobufField>& fields() const { return m_fields; }

    // Each lookup is decided by the first field with the number; none of them fails.
    [[nodiscard]] std::optional<quint64> varintField(qint64 number) const;
    [[nodiscard]] std::optional<QString> stringField(qint64 number) const;
    [[nodiscard]] std::optional<QByteArray> bytesField(qint64 number) const;
    // Every field with the number whose payload parses, in wire order; the others are dropped.
    [[nodiscard]] QList<ProtobufMessage> messageFields(qint64 number) const;

private:
    explicit ProtobufMessage(QByteArray buffer) : m_buffer(std::move(buffer)) {}
    [[nodiscard]] const ProtobufField* firstField(qint64 number) const;

    QByteArray m_buffer; // only ever read: a detach would move the data under the views
    QList<ProtobufField> m_fields;
};
