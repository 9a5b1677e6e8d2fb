/*
 * Encodes varints and length-delimited fields, appending to the caller's buffer.
 */
#include "services/spotify/ProtobufWriting.h"

void appendProtobufVarint(QByteArray& buffer, quint64 value) {
    char encoded[10];
    int length = 0;
    // Seven bits per byte, lowest first, with the high bit set while more bytes follow: 300
    // becomes 0xAC 0x02.
    while (value >= 0x80) {
        encoded[length++] = char((value & 0x7f) | 0x80);
        value >>= 7;
    }
    encoded[length++] = char(value);
    buffer.append(encoded, length);
}

void appendProtobufBytesField(QByteArray& buffer, qint64 number, QByteArrayView bytes) {
    // Below 2^61 the number shifted left by three still fits in 64 bits.
    Q_ASSERT(number >= 0 && number <= (qint64(1) << 61) - 1);
    appendProtobufVarint(buffer, quint64(number) << 3 | 2);
    appendProtobufVarint(buffer, quint64(bytes.size()));
    buffer.append(bytes);
}

void appendProtobufStringField(QByteArray& buffer, qint64 number, const QString& text) {
    appendProtobufBytesField(buffer, number, text.toUtf8());
}
