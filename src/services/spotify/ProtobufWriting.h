#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Writing requests by hand: each call appends to a buffer the caller owns. Field numbers are the
// caller's constants and must not be negative.

void appendProtobufVarint(QByteArray& buffer, quint64 value);
void appendProtobufBytesField(QByteArray& buffer, qint64 number, QByteArrayView bytes);
void appendProtobufStringField(QByteArray& buffer, qint64 number, const QString& text);
