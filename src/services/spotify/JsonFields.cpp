/*
 * Reads typed members of JSON objects with three outcomes. The outer optional is none when the
 * member has the wrong type, the inner one is none when the member is missing or null, and
 * otherwise it holds the value. parseObject accepts only bytes that parse cleanly to a JSON
 * object.
 */
#include "services/spotify/JsonFields.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <cmath>

namespace JsonFields {

namespace {
bool isAbsent(const QJsonValue& value) {
    return value.isUndefined() || value.isNull();
}
} // namespace

std::optional<std::optional<QString>> text(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    // A null member counts as missing rather than as a wrong type.
    if (isAbsent(value))
        return std::optional<QString>();
    if (!value.isString())
        return std::nullopt;
    return std::optional<QString>(value.toString());
}

std::optional<std::optional<qint64>> integer(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::optional<qint64>();
    if (!value.isDouble())
        return std::nullopt;
    // Doubles hold every integer up to 2^53 exactly; beyond that a number isn't a count we use.
    constexpr double limit = 9007199254740992.0;
    const double number = value.toDouble();
    // For example, 3.0 and -7.0 pass, 3.5 fails as a fraction, and 2^60 fails as too large;
    // exactly 2^53 is still accepted.
    if (std::trunc(number) != number || std::fabs(number) > limit)
        return std::nullopt;
    // The cast is exact, because the number is whole and within 2^53.
    return std::optional<qint64>(static_cast<qint64>(number));
}

std::optional<std::optional<double>> number(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::optional<double>();
    if (!value.isDouble())
        return std::nullopt;
    return std::optional<double>(value.toDouble());
}

std::optional<std::optional<QJsonObject>> object(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::optional<QJsonObject>();
    if (!value.isObject())
        return std::nullopt;
    return std::optional<QJsonObject>(value.toObject());
}

std::optional<QJsonObject> parseObject(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Valid JSON whose top level is an array or a scalar also gives none.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace JsonFields
