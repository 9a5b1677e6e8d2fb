#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The protocol-buffer wire format and Spotify's identifiers as the fake Spotify writes and reads
// them. Kept apart from the program's own codec so that a fault there cannot hide in both.

struct WireField {
    int number = 0;
    std::optional<quint64> varint;
    std::optional<QByteArray> bytes;
};

void writeVarint(QByteArray& out, quint64 value);
void writeVarintField(QByteArray& out, int number, quint64 value);
// A signed number as Spotify's metadata writes it: zig-zag encoded.
void writeSignedField(QByteArray& out, int number, qint64 value);
void writeBytesField(QByteArray& out, int number, const QByteArray& bytes);
void writeStringField(QByteArray& out, int number, const QString& text);

// The fields of a message in wire order; nothing when the bytes are not a message.
std::optional<QList<WireField>> readWireMessage(const QByteArray& data);
// The payloads of every length-delimited field with this number.
QList<QByteArray> wireBytes(const QList<WireField>& fields, int number);
std::optional<quint64> wireVarint(const QList<WireField>& fields, int number);

// The 22-character base-62 form of a 16-byte identifier, and back (nothing when not one).
QString base62FromGid(const QByteArray& gid);
std::optional<QByteArray> gidFromBase62(const QString& id);
