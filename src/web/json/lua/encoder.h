#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/lua/binding/values.h"
#include "web/json/lua/markers.h"
#include "web/json/rapid.h"

namespace qf::json {

inline constexpr const char* kTooDeep = "nested too depth";
inline constexpr const char* kNotFinite = "error while encode double value.";

struct EncoderOptions {
    int maxDepth = 128;
    bool sortKeys = false;
    bool emptyTableAsArray = false;
    /// Refuses NaN and the infinities even where the handler would take them.
    bool finiteOnly = false;
    /// The error for a value that JSON cannot hold, given the name of its type.
    const char* unsupportedType = "value type : %s";
};

/// Tells a RapidJSON handler of a Lua value, or raises. An object's keys that are no strings are passed over, and so is
/// all of an array beyond 1 to its length.
template <class Handler>
class Encoder {
public:
    Encoder(lua_State* L, const EncoderOptions& options, Handler& handler)
        : L_(L), options_(options), handler_(handler) {}

    /// `index` is absolute, and `depth` counts the tables around the value.
    void encode(int index, int depth = 0) {
        switch (lua_type(L_, index)) {
            case LUA_TSTRING: return encodeString(index);
            case LUA_TNUMBER: return encodeNumber(lua_tonumber(L_, index));
            case LUA_TTABLE: return encodeTable(index, depth + 1);
            case LUA_TBOOLEAN: handler_.Bool(lua_toboolean(L_, index) != 0); return;
            case LUA_TNIL: handler_.Null(); return;
            default:
                if (!isNull(L_, index)) luaL_error(L_, options_.unsupportedType, luaL_typename(L_, index));
                handler_.Null();
        }
    }

private:
    using SizeType = rapidjson::SizeType;

    /// A key and a value, and two more for looking at the value.
    static constexpr int kSlotsOfTable = 4;

    void encodeString(int index) {
        size_t length = 0;
        const char* text = lua_tolstring(L_, index, &length);
        if (length > std::numeric_limits<SizeType>::max()) throw std::bad_alloc();
        handler_.String(text, static_cast<SizeType>(length), true);
    }

    void encodeNumber(double number) {
        if (const auto integer = exactly<int64_t>(number)) {
            handler_.Int64(*integer);
        } else if ((options_.finiteOnly && !std::isfinite(number)) || !handler_.Double(number)) {
            lua::raise(L_, kNotFinite);
        }
    }

    void encodeTable(int table, int depth) {
        if (depth > options_.maxDepth) lua::raise(L_, kTooDeep);
        if (!lua_checkstack(L_, kSlotsOfTable)) lua::raise(L_, "stack overflow");
        if (isArray(L_, table, options_.emptyTableAsArray)) {
            handler_.StartArray();
            handler_.EndArray(encodeElements(table, depth));
        } else {
            handler_.StartObject();
            handler_.EndObject(options_.sortKeys ? encodeSortedMembers(table, depth) : encodeMembers(table, depth));
        }
    }

    SizeType encodeElements(int table, int depth) {
        const int top = lua_gettop(L_);
        const auto count = static_cast<int>(lua_objlen(L_, table));
        for (int i = 0; i < count; ++i) {
            lua_rawgeti(L_, table, i + 1);
            encode(top + 1, depth);
            lua_settop(L_, top);
        }
        return static_cast<SizeType>(count);
    }

    SizeType encodeMembers(int table, int depth) {
        const int key = lua_gettop(L_) + 1;
        SizeType count = 0;
        for (lua_pushnil(L_); lua_next(L_, table); lua_settop(L_, key)) {
            if (lua_type(L_, key) != LUA_TSTRING) continue;
            encodeString(key);
            encode(key + 1, depth);
            ++count;
        }
        return count;
    }

    SizeType encodeSortedMembers(int table, int depth) {
        // Copies, because a finalizer may change the table while its members are being written.
        std::vector<std::string> names;
        for (lua_pushnil(L_); lua_next(L_, table); lua_pop(L_, 1)) {
            if (const auto name = lua::toString(L_, -2)) names.emplace_back(*name);
        }
        std::sort(names.begin(), names.end());

        const int slot = lua_gettop(L_) + 1;
        for (const std::string& name : names) {
            lua::push(L_, name);
            encodeString(slot);
            lua_gettable(L_, table);
            encode(slot, depth);
            lua_pop(L_, 1);
        }
        return static_cast<SizeType>(names.size());
    }

    lua_State* const L_;
    const EncoderOptions& options_;
    Handler& handler_;
};

}  // namespace qf::json
