#pragma once

#include <vector>

#include "web/json/rapid.h"

namespace qf::json::draft4 {

/// Rewrites a schema into the one shape that RapidJSON compiles safely: an array of schema objects, the root first, in
/// which every inner schema is a reference to an element, and "properties" lists in byte order every member name that
/// its schema mentions.
///
/// Throws `InvalidSchema` for what RapidJSON would crash on, such as references that lead round in a circle without
/// entering a member or an element. What RapidJSON passes over is passed over here.
struct Flattened {
    Value schemas;
    /// The elements that one value may meet in more than one way, each time with a validator of its own.
    std::vector<size_t> shared;
};

Flattened flatten(const Value& source);

}  // namespace qf::json::draft4
