#include "services/spotify/ProtobufMessage.h"

#include "services/spotify/ProtobufWireError.h"

#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>

namespace {

enum class Outcome { ok, truncated, malformed };

// A varint takes at most ten bytes; the tenth keeps only its lowest bit. Running out of data is
// reported before an over-long varint.
inline Outcome readVarint(const uchar*& pos, const uchar* end, quint64& value) {
    if (pos != end && *pos < 0x80) {
        value = *pos++;
        return Outcome::ok;
    }
    if (end - pos >= 10) {
        quint64 result = 0;
        for (int i = 0; i < 10; ++i) {
            const quint64 byte = pos[i];
            result |= (byte & 0x7f) << (7 * i);
            if (byte < 0x80) {
                pos += i + 1;
                value = result;
                return Outcome::ok;
            }
        }
        return end - pos == 10 ? Outcome::truncated : Outcome::malformed;
    }
    // Fewer than ten bytes left: the data ends before the varint could grow too long.
    quint64 result = 0;
    for (int shift = 0; pos != end; shift += 7) {
        const quint64 byte = *pos++;
        result |= (byte & 0x7f) << shift;
        if (byte < 0x80) {
            value = result;
            return Outcome::ok;
        }
    }
    return Outcome::truncated;
}

// Gathers a message's fields: on the stack while they are few, so that a small message's list is
// allocated once at its final size; past that straight into the list, which is never copied.
class FieldGathering {
public:
    explicit FieldGathering(QList<ProtobufField>& list) : m_list(list) {}

    // False past the most fields one message may hold.
    bool append(const ProtobufField& field) {
        if (m_count == ProtobufMessage::maxFields)
            return false;
        ++m_count;
        if (m_list.isEmpty() && m_few.size() < m_few.capacity()) {
            m_few.append(field);
            return true;
        }
        if (m_list.isEmpty()) {
            m_list.reserve(2 * m_few.size());
            for (const ProtobufField& few : m_few)
                m_list.append(few);
        }
        m_list.append(field);
        return true;
    }
    void finish() {
        if (m_list.isEmpty())
            m_list = QList<ProtobufField>(m_few.cbegin(), m_few.cend());
    }

private:
    QList<ProtobufField>& m_list;
    QVarLengthArray<ProtobufField, 32> m_few;
    qsizetype m_count = 0;
};

Outcome gatherFields(QByteArrayView data, FieldGathering& fields) {
    auto pos = reinterpret_cast<const uchar*>(data.data());
    const auto end = pos + data.size();
    while (pos != end) {
        quint64 tag;
        if (const auto outcome = readVarint(pos, end, tag); outcome != Outcome::ok)
            return outcome;
        if (tag < 8)
            return Outcome::malformed;
        const auto number = qint64(tag >> 3);
        switch (tag & 7) {
        case 0: {
            quint64 value;
            if (const auto outcome = readVarint(pos, end, value); outcome != Outcome::ok)
                return outcome;
            if (!fields.append(ProtobufField::ofVarint(number, value)))
                return Outcome::malformed;
            break;
        }
        case 1:
            if (end - pos < 8)
                return Outcome::truncated;
            pos += 8;
            break;
        case 2: {
            quint64 length;
            if (const auto outcome = readVarint(pos, end, length); outcome != Outcome::ok)
                return outcome;
            // Lengths come from outside and may be near 2^64: compare, never add to the position.
            if (length > quint64(end - pos))
                return Outcome::truncated;
            if (!fields.append(ProtobufField::ofBytes(
                    number, QByteArrayView(reinterpret_cast<const char*>(pos), qsizetype(length)))))
                return Outcome::malformed;
            pos += length;
            break;
        }
        case 5:
            if (end - pos < 4)
                return Outcome::truncated;
            pos += 4;
            break;
        default:
            return Outcome::malformed;
        }
    }
    return Outcome::ok;
}

Outcome decodeFields(QByteArrayView data, QList<ProtobufField>& fields) {
    FieldGathering gathering(fields);
    const auto outcome = gatherFields(data, gathering);
    if (outcome == Outcome::ok)
        gathering.finish();
    return outcome;
}

} // namespace

ProtobufMessage ProtobufMessage::parse(QByteArray data) {
    // Raw (unowned) data reports no capacity; the views must point into memory we own.
    if (data.capacity() < data.size())
        data = QByteArray(data.constData(), data.size());
    ProtobufMessage message(std::move(data));
    const auto outcome = decodeFields(message.m_buffer, message.m_fields);
    if (outcome == Outcome::truncated)
        throw ProtobufWireError(ProtobufWireError::Kind::truncated);
    if (outcome == Outcome::malformed)
        throw ProtobufWireError(ProtobufWireError::Kind::malformed);
    return message;
}

const ProtobufField* ProtobufMessage::firstField(qint64 number) const {
    for (const auto& field : m_fields) {
        if (field.number() == number)
            return &field;
    }
    return nullptr;
}

std::optional<quint64> ProtobufMessage::varintField(qint64 number) const {
    const auto* field = firstField(number);
    return field ? field->varint() : std::nullopt;
}

std::optional<QString> ProtobufMessage::stringField(qint64 number) const {
    const auto* field = firstField(number);
    const std::optional<QByteArrayView> bytes = field ? field->bytes() : std::nullopt;
    if (!bytes || !bytes->isValidUtf8())
        return std::nullopt;
    // Decoded as stored: a leading byte-order mark is part of the text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return QString(decoder.decode(*bytes));
}

std::optional<QByteArray> ProtobufMessage::bytesField(qint64 number) const {
    const auto* field = firstField(number);
    const std::optional<QByteArrayView> bytes = field ? field->bytes() : std::nullopt;
    if (!bytes)
        return std::nullopt;
    return bytes->toByteArray();
}

QList<ProtobufMessage> ProtobufMessage::messageFields(qint64 number) const {
    QList<ProtobufMessage> messages;
    messages.reserve(std::count_if(m_fields.cbegin(), m_fields.cend(), [number](const auto& field) {
        return field.number() == number && field.bytes();
    }));
    for (const auto& field : m_fields) {
        if (field.number() != number || !field.bytes())
            continue;
        ProtobufMessage nested(m_buffer);
        if (decodeFields(*field.bytes(), nested.m_fields) == Outcome::ok)
            messages.append(std::move(nested));
    }
    return messages;
}
