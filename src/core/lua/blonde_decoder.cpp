// From BLONDE to Lua values. The bytes may come from anywhere.

#include <cmath>
#include <utility>

#include "core/lua/binding/values.h"
#include "core/lua/blonde_format.h"
#include "quendal/blonde.h"

namespace qf::blonde {
namespace {

using Kind = Token::Kind;

constexpr int kDeepestLevel = 200;

struct TableSize {
    int listed = 0;
    int keyed = 0;
};

/// Counts the pairs at the start of a table, so that most tables are made at their full size and never rehashed.
TableSize estimateSize(ByteReader in) {
    constexpr int kTokensToLookAhead = 128;
    TableSize size;
    bool atKey = true;
    for (int tokens = 0, depth = 0; tokens < kTokensToLookAhead; ++tokens) {
        const Token token = readToken(in);
        switch (token.kind) {
            case Kind::table: ++depth; continue;
            case Kind::tableEnd:
                if (--depth < 0) return size;
                break;
            case Kind::longString:
            case Kind::custom:
                if (!in.skip(saturateTo<uint32_t>(readToken(in).number))) return size;
                break;
            case Kind::tuple:
            case Kind::unknown:
            case Kind::cut: return size;
            default: break;
        }
        if (depth > 0) continue;
        if (atKey) ++(token.kind == Kind::integer && token.number == size.listed + 1 ? size.listed : size.keyed);
        atKey = !atKey;
    }
    return size;
}

/// Each function that reads a value gets its `level`, counted from 1, and gives how many Lua values it pushed: a tuple
/// can stand wherever a value can.
class Decoder {
public:
    Decoder(lua_State* L, Bytes stream, blonde_CustomDecoder custom, void* userdata)
        : L_(L), in_(stream), custom_(custom), userdata_(userdata) {}

    int decode() {
        if (required(in_.byte()) != kSignature) fail(kNoSignature);
        if (required(in_.byte()) != kVersion) {
            fail("blonde_decode: cannot decode data encoded with a different BLONDE version");
        }
        reserveStack(LUA_MINSTACK);
        const int count = value(1);
        if (!in_.atEnd()) {
            lua_settop(L_, 0);
            fail("blonde_decode: BLONDE byte stream has unexpected extra data at EOF");
        }
        return count;
    }

private:
    [[noreturn]] void fail(const char* message) const { lua::raise(L_, message); }

    template <class T>
    T required(std::optional<T> read) const {
        if (!read) fail(kCutShort);
        return *read;
    }

    void reserveStack(int64_t slots) const {
        if (slots > LUAI_MAXCSTACK || !lua_checkstack(L_, static_cast<int>(slots))) {
            fail("blonde_decode: out of stack space");
        }
    }

    void enter(int level) const {
        if (level > kDeepestLevel) fail("blonde_decode: data is nested too deeply");
    }

    int value(int level) {
        const Token token = readToken(in_);
        switch (token.kind) {
            case Kind::integer:
            case Kind::number: return lua::results(L_, token.number);
            case Kind::boolean: return lua::results(L_, token.number != 0);
            case Kind::nil: return lua::results(L_, nullptr);
            case Kind::string: return lua::results(L_, token.string);
            case Kind::longString: return lua::results(L_, countedBytes(level, kNoStringLength));
            case Kind::table: return table(level);
            case Kind::tuple: return tuple(level);
            case Kind::custom: return customValue(level);
            case Kind::cut: fail(kCutShort);
            case Kind::tableEnd:
            case Kind::unknown: break;
        }
        fail("blonde_decode: did not understand value type marker");
    }

    /// A length or a count, which is a value like any other.
    int32_t count(int level, const char* notANumber) {
        ByteReader ahead = in_;
        if (const Token token = readToken(ahead); token.kind == Kind::integer) {
            in_ = ahead;
            return static_cast<int32_t>(token.number);
        }

        enter(level);
        const blonde_CustomDecoder custom = std::exchange(custom_, nullptr);
        if (value(level + 1) != 1 || lua_type(L_, -1) != LUA_TNUMBER) fail(notANumber);
        custom_ = custom;
        const double number = lua_tonumber(L_, -1);
        lua_pop(L_, 1);
        return std::isnan(number) ? -1 : saturateTo<int32_t>(number);
    }

    Bytes countedBytes(int level, const char* notANumber) {
        const int32_t length = count(level, notANumber);
        if (length < 0) fail(kNegativeLength);
        return required(in_.take(length));
    }

    int table(int level) {
        enter(level);
        reserveStack(LUA_MINSTACK);
        const TableSize size = estimateSize(in_);
        lua_createtable(L_, size.listed, size.keyed);

        while (required(in_.peek()) != static_cast<uint8_t>(Marker::tableEnd)) {
            int pushed = value(level + 1);
            pushed += value(level + 1);
            if (pushed < 2) {
                lua_pop(L_, pushed);
                continue;
            }
            if (pushed > 2) lua_pop(L_, pushed - 2);
            lua_rawset(L_, -3);
        }
        in_.byte();
        return 1;
    }

    int tuple(int level) {
        constexpr int kSpareSlots = 10;
        enter(level);
        const int32_t values = count(level, "blonde_decode: # values marker missing from tuple encoding");
        if (values <= 0) return 0;

        const int base = lua_gettop(L_);
        reserveStack(int64_t{base} + kSpareSlots + values);
        // As in a Lua expression list, only the last may stand for other than one value.
        for (int position = 1; position < values; ++position) {
            if (value(level + 1) != 1) lua_settop(L_, base + position);
        }
        return values - 1 + value(level + 1);
    }

    int customValue(int level) {
        if (!custom_) fail("blonde_decode: data includes a userdata value, but no custom decoder was provided");
        const Bytes bytes = countedBytes(level, "blonde_decode: length marker missing from userdata encoding");

        reserveStack(LUA_MINSTACK);
        const int top = lua_gettop(L_);
        custom_(L_, userdata_, bytes.data(), bytes.size());
        if (lua_gettop(L_) != top + 1) fail("blonde_decode: userdata decode function must create exactly one value");
        if (lua_isnil(L_, -1)) fail("blonde_decode: userdata decode function must create a non-nil value");
        return 1;
    }

    lua_State* const L_;
    ByteReader in_;
    blonde_CustomDecoder custom_;
    void* const userdata_;
};

}  // namespace
}  // namespace qf::blonde

int blonde_decodeDataWithOptions(lua_State* L, const void* bytes, size_t length, blonde_CustomDecoder decoder,
                                 void* userdata) {
    return qf::blonde::Decoder(L, qf::asBytes(bytes, length), decoder, userdata).decode();
}

int blonde_decodeStringWithOptions(lua_State* L, int index, blonde_CustomDecoder decoder, void* userdata) {
    const std::string_view stream = qf::lua::checkString(L, index);
    return blonde_decodeDataWithOptions(L, stream.data(), stream.size(), decoder, userdata);
}

int blonde_decodeString(lua_State* L, int index) {
    return blonde_decodeStringWithOptions(L, index, nullptr, nullptr);
}
