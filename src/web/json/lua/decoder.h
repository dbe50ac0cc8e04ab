#pragma once

#include <algorithm>
#include <vector>

#include "web/json/lua/markers.h"
#include "web/json/rapid.h"

namespace qf::json {

/// A RapidJSON handler that builds the Lua value it is told of, and leaves that on top of the stack, above three values
/// of its own. It fails when the stack cannot grow, which is what limits the nesting.
class Decoder : public rapidjson::BaseReaderHandler<Utf8, Decoder> {
public:
    using SizeType = rapidjson::SizeType;

    explicit Decoder(lua_State* L)
        : L_(L), null_(lua_gettop(L) + 1), objectMarker_(null_ + 1), arrayMarker_(null_ + 2) {
        pushNull(L);
        luaL_getmetatable(L, kObjectMarker.metatable);
        luaL_getmetatable(L, kArrayMarker.metatable);
    }

    bool Null() {
        lua_pushvalue(L_, null_);
        return submit();
    }
    bool Bool(bool value) {
        lua_pushboolean(L_, value);
        return submit();
    }
    bool Int(int value) { return Double(value); }
    bool Uint(unsigned value) { return Double(value); }
    bool Int64(int64_t value) { return Double(static_cast<double>(value)); }
    bool Uint64(uint64_t value) { return Double(static_cast<double>(value)); }
    bool Double(double value) {
        lua_pushnumber(L_, value);
        return submit();
    }
    bool String(const char* text, SizeType length, bool) {
        lua_pushlstring(L_, text, length);
        return submit();
    }
    bool Key(const char* text, SizeType length, bool) {
        lua_pushlstring(L_, text, length);
        return true;
    }
    bool StartObject() { return open(Kind::object); }
    bool StartArray() { return open(Kind::array); }
    bool EndObject(SizeType count) { return close(count); }
    bool EndArray(SizeType count) { return close(count); }

private:
    enum class Kind { top, object, array };

    /// The container that is open at one depth, or else the last that was.
    struct Level {
        Kind kind = Kind::top;
        int count = 0;
    };

    /// A table, and a name and a value for it.
    static constexpr int kSlotsOfContainer = 3;
    static constexpr SizeType kLargestGuess = 32;

    /// Neighbours tend to be alike, so a table is made as large as the one before it, which spares it from growing.
    bool open(Kind kind) {
        if (!lua_checkstack(L_, kSlotsOfContainer)) return false;
        if (++depth_ == levels_.size()) levels_.emplace_back();
        Level& level = levels_[depth_];
        const int guess = level.kind == kind ? level.count : 0;
        level = {kind, 0};
        lua_createtable(L_, kind == Kind::array ? guess : 0, kind == Kind::object ? guess : 0);
        lua_pushvalue(L_, kind == Kind::array ? arrayMarker_ : objectMarker_);
        lua_setmetatable(L_, -2);
        return true;
    }

    bool close(SizeType count) {
        levels_[depth_--].count = static_cast<int>(std::min(count, kLargestGuess));
        return submit();
    }

    /// Moves the finished value on top of the stack into its container.
    bool submit() {
        Level& level = levels_[depth_];
        if (level.kind == Kind::object) lua_rawset(L_, -3);
        if (level.kind == Kind::array) lua_rawseti(L_, -2, ++level.count);
        return true;
    }

    lua_State* const L_;
    const int null_;
    const int objectMarker_;
    const int arrayMarker_;
    std::vector<Level> levels_{Level()};
    size_t depth_ = 0;
};

}  // namespace qf::json
