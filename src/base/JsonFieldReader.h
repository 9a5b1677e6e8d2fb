#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QString>

#include <optional>
#include <type_traits>

// Strict reads of one JSON value: a value of another type is refused (nothing), never converted
// the way QJsonValue's toString() or toInteger() would. Null is refused too.
std::optional<bool> jsonBool(const QJsonValue& value);
std::optional<QString> jsonString(const QJsonValue& value);
std::optional<double> jsonNumber(const QJsonValue& value);
std::optional<QJsonObject> jsonObject(const QJsonValue& value);
std::optional<QJsonArray> jsonArray(const QJsonValue& value);

// A signed 64-bit integer, exactly: any number whose value is whole and in range, so 1000, 1e3
// and 1000.0 alike. A fraction or a value beyond 64 bits is refused. Qt keeps integer literals
// as 64-bit integers, so 2^53 + 1 does not round through a double. Qt's parser reads any other
// number as a double first: beyond 2^53 a fraction or exponent form reads as the whole number
// nearest to it, and an integer literal up to 1024 below the range as the lowest 64-bit value.
std::optional<qint64> jsonInteger(const QJsonValue& value);

// The same rule for a number another parser has read as a double.
std::optional<qint64> integerOfDouble(double value);

// A JSON document that is an object, or nothing.
std::optional<QJsonObject> parseJsonObject(const QByteArray& json);

// Reads the members of one JSON object with the readers above (or a record's own). An absent or
// null optional member reads as nothing; a required one that is absent or null, or any member of
// another type, fails. A failed read returns an empty value and the failure sticks, so the caller
// checks ok() once at the end, which keeps a record's decoder a flat list of its fields.
class JsonFieldReader {
public:
    // A value that is not an object fails from the start.
    explicit JsonFieldReader(const QJsonValue& json)
        : m_object(json.toObject()), m_ok(json.isObject()) {}

    [[nodiscard]] bool ok() const { return m_ok; }

    template <typename Read>
    auto required(QLatin1String key, Read read) ->
        typename std::invoke_result_t<Read, const QJsonValue&>::value_type {
        auto value = read(m_object.value(key));
        if (!value) {
            m_ok = false;
            return {};
        }
        return std::move(*value);
    }

    template <typename Read>
    auto optional(QLatin1String key, Read read) -> std::invoke_result_t<Read, const QJsonValue&> {
        const QJsonValue member = m_object.value(key);
        if (member.isUndefined() || member.isNull())
            return std::nullopt;
        auto value = read(member);
        if (!value)
            m_ok = false;
        return value;
    }

    QString requiredString(QLatin1String key) { return required(key, jsonString); }
    std::optional<QString> optionalString(QLatin1String key) { return optional(key, jsonString); }
    qint64 requiredInteger(QLatin1String key) { return required(key, jsonInteger); }
    std::optional<qint64> optionalInteger(QLatin1String key) { return optional(key, jsonInteger); }
    double requiredNumber(QLatin1String key) { return required(key, jsonNumber); }
    std::optional<QJsonObject> optionalObject(QLatin1String key) {
        return optional(key, jsonObject);
    }

private:
    QJsonObject m_object;
    bool m_ok;
};
