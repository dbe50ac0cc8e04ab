#pragma once

#include <optional>

#include "web/json/rapid.h"

namespace qf::json {

/// The index of the first element of `array` that a later one equals. Numbers are compared by value, so 1 equals 1.0,
/// and the order of an object's members does not count.
std::optional<size_t> firstRepeatedElement(const Value& array);

}  // namespace qf::json
