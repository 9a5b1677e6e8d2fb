#pragma once

#include "base/JsonFieldReader.h"
#include "model/Enumerations.h"

#include <simdjson.h>

#include <optional>
#include <string_view>

// Strict reads of single JSON values for the snapshot decoder. Each fails on a value of another
// type or a malformed one.
namespace snapshotvalue {

namespace od = simdjson::ondemand;

template <typename E> std::optional<E> caseNamed(std::string_view name) {
    for (const auto& [value, caseName] : EnumCases<E>::all)
        if (name == caseName)
            return value;
    return std::nullopt;
}

inline bool readText(od::value value, std::string_view& text) {
    return !value.get_string().get(text);
}

template <typename E> bool readCase(od::value value, std::optional<E>& into) {
    std::string_view name;
    if (!readText(value, name))
        return false;
    into = caseNamed<E>(name);
    return into.has_value();
}

// The records' integer rule (jsonInteger): any JSON number with an exact 64-bit integer value.
inline std::optional<qint64> readInteger(od::value value) {
    od::number number;
    if (value.get_number().get(number))
        return std::nullopt;
    if (number.get_number_type() == od::number_type::signed_integer)
        return qint64(number.get_int64());
    if (number.get_number_type() != od::number_type::floating_point_number)
        return std::nullopt; // beyond the 64-bit range
    return integerOfDouble(number.get_double());
}

// An optional field given as null counts as absent.
inline bool readIsNull(od::value value, bool& null) {
    return !value.is_null().get(null);
}

} // namespace snapshotvalue
