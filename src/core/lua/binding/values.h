// Reading arguments and pushing results.

#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/bytes.h"
#include "base/numbers.h"
#include "core/lua/binding/call.h"

namespace qf::lua {

inline void push(lua_State* L, std::nullptr_t) {
    lua_pushnil(L);
}

template <class Number>
requires std::is_arithmetic_v<Number>
void push(lua_State* L, Number value) {
    if constexpr (std::same_as<Number, bool>) {
        lua_pushboolean(L, value);
    } else {
        lua_pushnumber(L, static_cast<lua_Number>(value));
    }
}

/// NULL is pushed as nil.
inline void push(lua_State* L, const char* text) {
    lua_pushstring(L, text);
}

inline void push(lua_State* L, std::string_view text) {
    lua_pushlstring(L, text.empty() ? "" : text.data(), text.size());
}

inline void push(lua_State* L, Bytes bytes) {
    push(L, asText(bytes));
}

template <class T>
void push(lua_State* L, const std::optional<T>& value) {
    value ? push(L, *value) : lua_pushnil(L);
}

inline void pushPointer(lua_State* L, const void* pointer) {
    lua_pushlightuserdata(L, const_cast<void*>(pointer));
}

/// Pushes the values and gives their count: `return lua::results(L, width, height);`.
template <class... Values>
int results(lua_State* L, const Values&... values) {
    (push(L, values), ...);
    return sizeof...(Values);
}

/// Sets a field of the table on top of the stack.
template <class Value>
void setField(lua_State* L, const char* name, const Value& value) {
    push(L, value);
    lua_setfield(L, -2, name);
}

/// Pushes a new array of a container's values.
template <class Values>
void pushList(lua_State* L, const Values& values) {
    lua_createtable(L, static_cast<int>(values.size()), 0);
    int position = 0;
    for (const auto& value : values) {
        push(L, value);
        lua_rawseti(L, -2, ++position);
    }
}

/// Pushes a new table of the functions, a list that ends with `{}`, and gives 1: the whole of most module openers.
int pushModule(lua_State* L, const luaL_Reg* functions);

/// Moves the value on top of the stack to the front of the list at `index`.
void prependToList(lua_State* L, int index);

/// An index that stays valid while values are pushed.
inline int absoluteIndex(lua_State* L, int index) {
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

// The `to` readers convert nothing and never raise. A text stays valid while its value is reachable, and a zero byte
// follows it.

inline std::optional<std::string_view> toString(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TSTRING) return std::nullopt;
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return std::string_view(text, length);
}

inline std::optional<double> toNumber(lua_State* L, int index) {
    return lua_type(L, index) == LUA_TNUMBER ? std::optional(lua_tonumber(L, index)) : std::nullopt;
}

inline std::optional<bool> toBoolean(lua_State* L, int index) {
    return lua_type(L, index) == LUA_TBOOLEAN ? std::optional(lua_toboolean(L, index) != 0) : std::nullopt;
}

/// A string with all its bytes; any other type raises, as with `HxLua_checkString`.
inline std::string_view checkString(lua_State* L, int index) {
    luaL_checktype(L, index, LUA_TSTRING);
    return toString(L, index).value_or("");
}

/// A string, or a number turned into one in its slot, as with `luaL_checklstring`.
inline std::string_view checkStringOrNumber(lua_State* L, int index) {
    size_t length = 0;
    const char* text = luaL_checklstring(L, index, &length);
    return {text, length};
}

/// The text of argument `index`, for what cannot carry a zero byte (a host name, a key of a TXT record, a function's
/// name). A zero byte raises an argument error: a text is never cut short without a word.
inline const char* withoutZeroByte(lua_State* L, int index, std::string_view text) {
    luaL_argcheck(L, text.find('\0') == std::string_view::npos, index, "string contains a zero byte");
    return text.data();
}

/// A string that must not hold a zero byte.
inline const char* checkCString(lua_State* L, int index) {
    return withoutZeroByte(L, index, checkString(L, index));
}

/// Raises "bad argument #`argument` to 'function' (`item`: `problem`)", for a bad entry of a table or list argument.
/// `item` names the entry, as in "item 3" or "key 'name'".
[[noreturn]] void raiseItemError(lua_State* L, int argument, std::string_view item, std::string_view problem);

/// The problem of a value of the wrong type, as the `check` readers word it: "string expected, got boolean".
std::string typeProblem(lua_State* L, int index, const char* expected);

/// The same up to its first NUL, which is where every path ends.
inline std::string_view checkPath(lua_State* L, int index) {
    return luaL_checkstring(L, index);
}

/// A number less its fraction. Any other type raises, and so does a value that `Int` cannot hold.
template <std::integral Int>
Int checkInteger(lua_State* L, int index) {
    const auto value = truncateTo<Int>(HxLua_checkNumber(L, index));
    luaL_argcheck(L, value.has_value(), index, "number out of range");
    return value.value_or(0);
}

template <std::integral Int>
Int optInteger(lua_State* L, int index, Int fallback) {
    return lua_isnoneornil(L, index) ? fallback : checkInteger<Int>(L, index);
}

/// Reads a table of options. A field of another type counts as absent, and so does every field of what is no table.
class Options {
public:
    Options(lua_State* L, int index) : L_(L), index_(absoluteIndex(L, index)) {}

    std::optional<std::string> string(const char* name) const;
    std::optional<double> number(const char* name) const;
    std::optional<bool> boolean(const char* name) const;

    /// Pushes the field, or nil, and gives its type.
    int pushField(const char* name) const;

private:
    lua_State* L_;
    int index_;
};

}  // namespace qf::lua
