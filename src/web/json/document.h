// JSON values held in memory: making them, and finding and replacing their parts.

#pragma once

#include "web/json/rapid.h"
// RapidJSON's own headers follow.
#include <rapidjson/pointer.h>

namespace qf::json {

/// No value is nested deeper than this, so whatever walks one may recurse.
constexpr int kDeepestNesting = 1024;

using Pointer = rapidjson::GenericPointer<Value, Heap>;

/// A RapidJSON handler that makes a value of what it is told.
using ValueBuilder = rapidjson::GenericDocument<Utf8, Heap, Heap>;

/// Calls `produce` with a `ValueBuilder`. Gives the value built if it returns true, and otherwise null.
template <class Produce>
Value build(Produce produce) {
    constexpr size_t kStackCapacity = 1024;
    ValueBuilder builder(&heap, kStackCapacity, &heap);
    return std::move(static_cast<Value&>(builder.Populate(produce)));
}

enum class ByteOrderMark { refuse, skip };

/// Replaces `value` by what `text` holds up to its first zero byte. A failure leaves `value` as it was.
rapidjson::ParseResult parse(std::string_view text, ByteOrderMark mark, Value& value);

/// The part of `root` that `pointer` names, or null. An invalid pointer names nothing.
const Value* find(const Value& root, const Pointer& pointer);

/// Puts `value` where the valid `pointer` says, making whatever is missing on the way. When an array cannot grow that
/// far, throws `std::bad_alloc` and leaves `root` as it was.
void assign(Value& root, const Pointer& pointer, Value value);

}  // namespace qf::json
