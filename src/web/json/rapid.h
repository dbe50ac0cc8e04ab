// RapidJSON as this library uses it. Include this header before any of RapidJSON's own.

#pragma once

#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string_view>

#ifdef RAPIDJSON_RAPIDJSON_H_
#error "web/json/rapid.h must come before RapidJSON's own headers"
#endif

namespace qf::json {

/// Plain input reaches RapidJSON's assertions, so they stay on in every build, and throw this.
struct FailedAssertion : std::runtime_error {
    using runtime_error::runtime_error;
};

[[noreturn]] void throwFailedAssertion(const char* expression);

}  // namespace qf::json

#define RAPIDJSON_ASSERT(x) (__builtin_expect(!!(x), 1) ? void() : ::qf::json::throwFailedAssertion(#x))

// With flags packed into its pointers, a leak checker could not see what a live value owns.
#define RAPIDJSON_48BITPOINTER_OPTIMIZATION 0

#include <rapidjson/document.h>

namespace qf::json {

/// An allocator that throws `std::bad_alloc`, since RapidJSON never checks what it is given. The limit keeps a few
/// bytes of input, an array index or a repeat count, from claiming all the memory there is.
template <size_t kLargestBlock>
struct BoundedHeap {
    static constexpr bool kNeedFree = true;

    static void* Malloc(size_t size) { return size == 0 ? nullptr : Realloc(nullptr, 0, size); }
    static void* Realloc(void* block, size_t, size_t size) {
        void* resized = size <= kLargestBlock ? std::realloc(block, size == 0 ? 1 : size) : nullptr;
        if (!resized) throw std::bad_alloc();
        return resized;
    }
    static void Free(void* block) { std::free(block); }
};

using Heap = BoundedHeap<size_t{1} << 31>;
using Utf8 = rapidjson::UTF8<>;

/// A value owns its memory. There is no pool, which would grow for as long as a document is being changed.
using Value = rapidjson::GenericValue<Utf8, Heap>;

/// The allocator for RapidJSON's functions that ask for one. It has no state, so all threads share it.
inline constinit Heap heap;

/// All the bytes of a string value, zero bytes included.
inline std::string_view textOf(const Value& string) {
    return {string.GetString(), string.GetStringLength()};
}

/// The value of the first member of that name, or null.
inline const Value* findMember(const Value& object, std::string_view name) {
    for (const auto& member : object.GetObject()) {
        if (textOf(member.name) == name) return &member.value;
    }
    return nullptr;
}

}  // namespace qf::json
