#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// Strict readers of JSON object members: a member of another type is a failure (the outer
// optional is empty), unlike QJsonValue's silent conversions. Absent and null members read as
// an empty inner optional.
namespace JsonFields {

std::optional<std::optional<QString>> text(const QJsonObject& object, const QString& key);
std::optional<std::optional<qint64>> integer(const QJsonObject& object, const QString& key);
std::optional<std::optional<double>> number(const QJsonObject& object, const QString& key);
std::optional<std::optional<QJsonObject>> object(const QJsonObject& object, const QString& key);

// A JSON object document, or nothing.
std::optional<QJsonObject> parseObject(const QByteArray& json);

} // namespace JsonFields
