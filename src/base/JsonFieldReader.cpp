/*
 * Readers that check the JSON type before converting, two integer rules (one on a QJsonValue, one
 * on a bare double) and a parse that accepts only an object.
 */
#include "base/JsonFieldReader.h"

#include <QJsonDocument>

#include <cmath>

std::optional<bool> jsonBool(const QJsonValue& value) {
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<QString> jsonString(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<double> jsonNumber(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

std::optional<QJsonObject> jsonObject(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

std::optional<QJsonArray> jsonArray(const QJsonValue& value) {
    if (!value.isArray())
        return std::nullopt;
    return value.toArray();
}

std::optional<qint64> jsonInteger(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    // toInteger() gives a stored integer as it is and a whole double in range converted, and 0
    // for anything else, which then differs from the number itself.
    const qint64 integer = value.toInteger();
    // For example, 2.5 gives toInteger() 0, and 0.0 differs from 2.5, so it is refused; 1e3 gives
    // 1000, which equals 1000.0, so it is kept.
    if (static_cast<double>(integer) != value.toDouble())
        return std::nullopt;
    return integer;
}

std::optional<qint64> integerOfDouble(double value) {
    // The negated test also refuses NaN, which fails every comparison. 2^63 is excluded because it
    // does not fit a qint64, while -2^63 does. For example, 3.0 passes, but 3.5 differs from its
    // trunc 3.0.
    if (!(value >= -0x1p63 && value < 0x1p63) || value != std::trunc(value))
        return std::nullopt;
    return static_cast<qint64>(value);
}

std::optional<QJsonObject> parseJsonObject(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Invalid JSON and a valid array or scalar at the top level are both refused.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}
