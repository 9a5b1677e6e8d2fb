/*
 * Writes and parses the protocol-buffer wire format for the fake, and converts between 16-byte
 * identifiers and their 22-character base-62 form. The writers append a tag varint (field number
 * shifted left by three, low bits the wire type) and then the value; readWireMessage walks those
 * tags back into WireFields, which wireBytes and wireVarint search by number. Only wire types 0
 * and 2 are read, which matches the writers here.
 */
#include "fakes/FakeWire.h"

#include <cstring>

namespace {

const char base62Alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Decodes a base-128 varint, low seven bits first, with the high bit meaning another byte follows;
// `position` advances past the bytes read. Nothing when the data ends mid-number or no byte ends
// it within ten bytes.
std::optional<quint64> readVarint(const QByteArray& data, qsizetype& position) {
    quint64 value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (position >= data.size())
            return std::nullopt;
        const auto byte = static_cast<unsigned char>(data[position++]);
        // Bytes 0x96 0x01 give 0x16 | (1 << 7) = 150.
        value |= quint64(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return value;
    }
    return std::nullopt;
}

} // namespace

void writeVarint(QByteArray& out, quint64 value) {
    // 300 is written as 0xAC 0x02: the low seven bits with the continuation bit, then the
    // remaining 2.
    while (value >= 0x80) {
        out.append(char((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.append(char(value));
}

void writeVarintField(QByteArray& out, int number, quint64 value) {
    // The low three tag bits stay zero, which is wire type 0, a varint.
    writeVarint(out, quint64(number) << 3);
    writeVarint(out, value);
}

void writeSignedField(QByteArray& out, int number, qint64 value) {
    // Zig-zag maps 0, -1, 1, -2 to 0, 1, 2, 3, so small negative numbers stay short instead of
    // taking ten bytes.
    writeVarintField(out, number, (quint64(value) << 1) ^ quint64(value >> 63));
}

void writeBytesField(QByteArray& out, int number, const QByteArray& bytes) {
    // Wire type 2: the length follows as a varint, then the raw bytes.
    writeVarint(out, (quint64(number) << 3) | 2);
    writeVarint(out, quint64(bytes.size()));
    out.append(bytes);
}

void writeStringField(QByteArray& out, int number, const QString& text) {
    writeBytesField(out, number, text.toUtf8());
}

std::optional<QList<WireField>> readWireMessage(const QByteArray& data) {
    QList<WireField> fields;
    qsizetype position = 0;
    while (position < data.size()) {
        const std::optional<quint64> tag = readVarint(data, position);
        // A tag below 8 has field number 0, which no message uses, so it marks the bytes as not a
        // message.
        if (!tag || *tag < 8)
            return std::nullopt;
        WireField field;
        field.number = int(*tag >> 3);
        switch (*tag & 7) {
        case 0:
            field.varint = readVarint(data, position);
            if (!field.varint)
                return std::nullopt;
            break;
        case 2: {
            const std::optional<quint64> length = readVarint(data, position);
            // A length running past the end of the data rejects the whole message rather than
            // cutting the field short.
            if (!length || *length > quint64(data.size() - position))
                return std::nullopt;
            field.bytes = data.mid(position, qsizetype(*length));
            position += qsizetype(*length);
            break;
        }
        default:
            return std::nullopt; // no request the program sends has another wire type
        }
        fields.append(field);
    }
    return fields;
}

QList<QByteArray> wireBytes(const QList<WireField>& fields, int number) {
    QList<QByteArray> found;
    for (const WireField& field : fields) {
        if (field.number == number && field.bytes)
            found.append(*field.bytes);
    }
    return found;
}

// Only the first field with this number is looked at; if it is length-delimited its varint is
// empty, so the answer is nothing even when a later field has one.
std::optional<quint64> wireVarint(const QList<WireField>& fields, int number) {
    for (const WireField& field : fields) {
        if (field.number == number)
            return field.varint;
    }
    return std::nullopt;
}

QString base62FromGid(const QByteArray& gid) {
    // The bytes are read as one big-endian number.
    unsigned __int128 value = 0;
    for (const char byte : gid)
        value = (value << 8) | static_cast<unsigned char>(byte);
    QString digits;
    while (value > 0) {
        digits.prepend(QLatin1Char(base62Alphabet[int(value % 62)]));
        value /= 62;
    }
    // Left-padded with '0' to 22 digits, which is enough for any 128-bit value since 62^22 exceeds
    // 2^128; an empty gid gives 22 zeros.
    return digits.rightJustified(22, QLatin1Char('0'));
}

std::optional<QByteArray> gidFromBase62(const QString& id) {
    if (id.size() != 22)
        return std::nullopt;
    unsigned __int128 value = 0;
    for (const QChar c : id) {
        // strchr also finds the alphabet's terminating NUL, which the `!*at` test below rejects.
        const char* at =
            c.unicode() < 128 ? std::strchr(base62Alphabet, char(c.unicode())) : nullptr;
        if (!at || !*at)
            return std::nullopt;
        const unsigned digit = unsigned(at - base62Alphabet);
        constexpr unsigned __int128 largest = ~static_cast<unsigned __int128>(0);
        // Refuses the step when value * 62 + digit would pass the largest 128-bit value.
        if (value > (largest - digit) / 62)
            return std::nullopt; // more than 128 bits
        value = value * 62 + digit;
    }
    QByteArray gid(16, '\0');
    // The number is written back big-endian, matching base62FromGid's reading order.
    for (int i = 15; i >= 0; --i, value >>= 8)
        gid[i] = char(value & 0xff);
    return gid;
}
