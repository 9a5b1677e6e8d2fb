#pragma once

#include <QHashFunctions>
#include <optional>

// Hashes an optional so that absent and present values differ: whether it is present, then the
// value when there is one.
template <typename T> size_t qHashOptional(const std::optional<T>& value, size_t seed) {
    seed = qHashMulti(seed, value.has_value());
    return value ? qHashMulti(seed, *value) : seed;
}
