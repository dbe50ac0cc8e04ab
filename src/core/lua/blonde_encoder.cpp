// From Lua values to BLONDE.

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "base/scope_exit.h"
#include "core/lua/binding/values.h"
#include "core/lua/blonde.h"
#include "quendal/lua_support.h"

namespace qf::blonde {
namespace {

/// Tables may nest this deep, which is also what ends a table that contains itself.
constexpr int kDeepestTable = 19;
/// What one level of tables needs, and a custom encoder may count on.
constexpr int kStackSlots = 12;

/// The order of sorted keys, for the two values on top of the stack.
bool keysAscend(lua_State* L) {
    const int leftType = lua_type(L, -2);
    const int rightType = lua_type(L, -1);
    if (leftType == LUA_TTABLE || rightType == LUA_TTABLE) {
        lua::raise(L, "blonde_encode: tables may not be used as table keys");
    }
    if (leftType != rightType) return leftType < rightType;
    if (leftType == LUA_TBOOLEAN) return lua_toboolean(L, -2) < lua_toboolean(L, -1);
    return lua_lessthan(L, -2, -1);
}

/// Pushes a list of the table's keys, and gives their positions in it in sorted order.
std::vector<int> pushKeys(lua_State* L, int table) {
    lua_newtable(L);
    const int keys = lua_gettop(L);
    int count = 0;
    for (lua_pushnil(L); lua_next(L, table);) {
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        lua_rawseti(L, keys, ++count);
    }

    const auto ascends = [=](int left, int right) {
        lua_rawgeti(L, keys, left);
        lua_rawgeti(L, keys, right);
        const bool result = keysAscend(L);
        lua_pop(L, 2);
        return result;
    };
    std::vector<int> positions(count);
    std::iota(positions.begin(), positions.end(), 1);
    // Unlike std::sort, a heap sort stays in bounds when a script's `__lt` contradicts itself.
    std::make_heap(positions.begin(), positions.end(), ascends);
    std::sort_heap(positions.begin(), positions.end(), ascends);
    return positions;
}

class Encoder {
public:
    Encoder(lua_State* L, KeyOrder order, CustomValues* custom) : L_(L), order_(order), custom_(custom) {}

    Writer encode(int index) && {
        reserveStack();
        if (index < BLONDE_TUPLE_FROM(0)) {
            tuple(BLONDE_TUPLE_FROM(0) - index);
        } else {
            value(lua::absoluteIndex(L_, index), 0);
        }
        return std::move(out_);
    }

private:
    void reserveStack() const {
        if (!lua_checkstack(L_, kStackSlots)) lua::raise(L_, "blonde_encode: out of stack space");
    }

    void tuple(int first) {
        const int last = lua_gettop(L_);
        out_.marker(Marker::tuple);
        out_.integer(std::max(last - first + 1, 0));
        for (int index = first; index <= last; ++index) value(index, 0);
    }

    /// `depth` is the number of tables around the value.
    [[gnu::always_inline]] void value(int index, int depth) {
        switch (lua_type(L_, index)) {
            case LUA_TNONE:
            case LUA_TNIL: return out_.marker(Marker::nil);
            case LUA_TBOOLEAN: return out_.boolean(lua_toboolean(L_, index));
            case LUA_TNUMBER: return out_.number(lua_tonumber(L_, index));
            case LUA_TSTRING: return string(index);
            case LUA_TTABLE: return table(index, depth + 1);
            case LUA_TLIGHTUSERDATA:
            case LUA_TFUNCTION:
            case LUA_TUSERDATA:
            case LUA_TTHREAD: return customValue(index);
            default: lua::raise(L_, "blonde_encode: lua_type() returned unexpected value");
        }
    }

    void string(int index) {
        size_t length = 0;
        const char* text = lua_tolstring(L_, index, &length);
        out_.string(asBytes(text, length));
    }

    void table(int index, int depth) {
        if (lua_getmetatable(L_, index)) {
            lua_pop(L_, 1);
            return customValue(index);
        }
        if (depth > kDeepestTable) lua::raise(L_, "blonde_encode: table is nested too deeply (infinite recursion?)");
        reserveStack();

        out_.marker(Marker::table);
        order_ == KeyOrder::sorted ? sortedPairs(index, depth) : pairs(index, depth);
        out_.marker(Marker::tableEnd);
    }

    void pairs(int index, int depth) {
        const int key = lua_gettop(L_) + 1;
        for (lua_pushnil(L_); lua_next(L_, index); lua_settop(L_, key)) {
            value(key, depth);
            value(key + 1, depth);
        }
    }

    void sortedPairs(int index, int depth) {
        const int keys = lua_gettop(L_) + 1;
        for (const int position : pushKeys(L_, index)) {
            lua_rawgeti(L_, keys, position);
            value(keys + 1, depth);
            lua_rawget(L_, index);
            value(keys + 1, depth);
            lua_pop(L_, 1);
        }
        lua_pop(L_, 1);
    }

    void customValue(int index) {
        const int top = lua_gettop(L_);
        const int writes = custom_ ? custom_->encode(L_, index, out_) : 0;
        lua_settop(L_, top);
        if (writes == 0) refuse(index);
        if (writes > 1) {
            luaL_error(L_,
                       "blonde_encode: custom encoder called write data function %d times; only one call is allowed",
                       writes);
        }
    }

    [[noreturn]] void refuse(int index) const {
        HxLua_dumpTraceback(L_, "unable to encode value");
        HxLua_dumpStack(L_, "unable to encode value");
        if (!lua_istable(L_, index)) {
            lua::raise(L_, std::string("blonde_encode: unable to encode value of type ") + luaL_typename(L_, index));
        }
        lua_pushvalue(L_, index);
        const char* text = ksl_toString(L_, -1);
        lua::raise(L_,
                   std::string("blonde_encode: unable to encode table because it has a metatable attached to it and "
                               "there is no suitable custom encoder for it: ") +
                       (text ? text : "table"));
    }

    lua_State* const L_;
    const KeyOrder order_;
    CustomValues* const custom_;
    Writer out_;
};

/// A caller's `blonde_CustomEncoder`, for one pass.
class CallersEncoder final : public CustomValues {
public:
    CallersEncoder(blonde_CustomEncoder encoder, void* userdata, bool isSizingPass)
        : encoder_(encoder), userdata_(userdata), isSizingPass_(isSizingPass) {}

    int encode(lua_State* L, int index, Writer& out) override {
        struct Call {
            Writer& out;
            bool isSizingPass;
            int writes = 0;
        } call{out, isSizingPass_};

        const blonde_WriteFunction write = [](void* context, const void* bytes, size_t length) {
            Call& current = *static_cast<Call*>(context);
            ++current.writes;
            // An encoder need not have its bytes ready while it only sizes them.
            if (!current.isSizingPass) current.out.custom(asBytes(bytes, length));
        };
        if (encoder_) encoder_(L, index, userdata_, isSizingPass_, write, &call);
        return call.writes;
    }

private:
    const blonde_CustomEncoder encoder_;
    void* const userdata_;
    const bool isSizingPass_;
};

int pushStream(void* L, void** buffer, size_t length) {
    lua::push(static_cast<lua_State*>(L), asBytes(*buffer, length));
    return 1;
}

}  // namespace

Writer encode(lua_State* L, int index, KeyOrder order, CustomValues* custom) {
    try {
        return Encoder(L, order, custom).encode(index);
    } catch (const std::exception& failure) {
        lua::raise(L, failure);
    }
}

}  // namespace qf::blonde

using namespace qf;
using namespace qf::blonde;

int blonde_encodeWithOptions(lua_State* L, int index, int stableOutput, blonde_CustomEncoder encoder, void* userdata,
                             blonde_OutputFunction output, void* outputContext) {
    // The writer needs no sizes. But custom encoders count on the pass, and it refuses a key before a sort trips on it.
    if (encoder || stableOutput) {
        CallersEncoder sizing(encoder, userdata, true);
        encode(L, index, KeyOrder::any, &sizing);
    }
    CallersEncoder writing(encoder, userdata, false);
    Writer written = encode(L, index, stableOutput ? KeyOrder::sorted : KeyOrder::any, &writing);

    const size_t length = written.bytes().size();
    void* buffer = written.take().release();
    const ScopeExit freeUnlessKept([&] { std::free(buffer); });
    return output(outputContext, &buffer, length);
}

void blonde_encode(lua_State* L, int index) {
    blonde_encodeWithOptions(L, index, false, nullptr, nullptr, pushStream, L);
}

void blonde_encode_stable_output(lua_State* L, int index) {
    blonde_encodeWithOptions(L, index, true, nullptr, nullptr, pushStream, L);
}
