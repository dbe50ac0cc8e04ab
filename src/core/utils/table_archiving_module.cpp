// QFTableArchivingImp: a table as the Lua source that builds it.

#include <algorithm>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "core/lua/binding/values.h"
#include "core/utils/lua_source_text.h"
#include "core/utils/modules.h"

namespace qf {
namespace {

constexpr size_t kDeepestLevel = 16;
constexpr size_t kInitialCapacity = 8192;
constexpr int kStackPerLevel = 5;

/// What the writer finds on the stack. The last is a list of the nested tables that wait to be written.
enum Slot { kRoot = 1, kTypeName, kIdKey, kFieldsKey, kWaiting };

struct Nested {
    int waitingAt;
};
struct Unwritable {
    int type;
};

/// Keys sort in the order of the first three alternatives.
using Value = std::variant<bool, double, std::string_view, Nested, Unwritable>;

struct Entry {
    Value key;
    Value value;
};

/// Lua's own order of strings: by the locale, piece by piece across NULs. A NUL follows both texts.
bool collatesBefore(std::string_view a, std::string_view b) {
    for (;;) {
        if (const int order = std::strcoll(a.data(), b.data())) return order < 0;
        const size_t endOfA = a.find('\0'), endOfB = b.find('\0');
        if (endOfB == b.npos) return false;
        if (endOfA == a.npos) return true;
        a.remove_prefix(endOfA + 1);
        b.remove_prefix(endOfB + 1);
    }
}

constexpr auto kByKey = [](const Entry& a, const Entry& b) {
    if (a.key.index() != b.key.index()) return a.key.index() < b.key.index();
    if (const auto* number = std::get_if<double>(&a.key)) return *number < std::get<double>(b.key);
    if (const auto* flag = std::get_if<bool>(&a.key)) return *flag < std::get<bool>(b.key);
    return collatesBefore(std::get<std::string_view>(a.key), std::get<std::string_view>(b.key));
};

const char* placeholderOf(int type) {
    switch (type) {
        case LUA_TLIGHTUSERDATA: return "(light userdata)";
        case LUA_TUSERDATA: return "(userdata)";
        case LUA_TTHREAD: return "(thread)";
        case LUA_TFUNCTION: return "(function)";
        default: return "(unknown type)";
    }
}

/// Reads strings in place. That is safe even in a weak table, because nothing here lets the collector run.
class TableWriter {
public:
    explicit TableWriter(lua_State* L)
        : L_(L), lenient_(lua_toboolean(L, kTypeName)), typed_(lua_type(L, kTypeName) == LUA_TSTRING) {}

    std::string write() && {
        text_.reserve(kInitialCapacity);
        lua_pushvalue(L_, kRoot);
        writeTable(0);
        if (typed_) text_ += '\n';
        return std::move(text_);
    }

private:
    /// Pops the table.
    void writeTable(size_t depth) {
        if (depth > kDeepestLevel - (typed_ ? 1 : 0)) lua::raise(L_, "tableToString: table too deep");
        luaL_checkstack(L_, kStackPerLevel, "out of stack in tableToString_imp");
        if (typed_) openConstructorCall();

        const int waitingBefore = waiting_;
        std::vector<Entry>& entries = entriesByDepth_[depth];
        readSortedEntries(entries);
        text_ += "{\n";
        double listPosition = 1;
        for (const Entry& entry : entries) {
            text_.append(depth + 1, '\t');
            if (const auto* number = std::get_if<double>(&entry.key); number && *number == listPosition) {
                ++listPosition;
            } else {
                writeKey(entry.key);
            }
            writeValue(entry.value, depth + 1);
            text_ += ",\n";
        }
        text_.append(depth, '\t') += '}';
        waiting_ = waitingBefore;
    }

    /// If the table on top is a marked object with a usable name, writes the name and puts its fields in its place.
    void openConstructorCall() {
        const lua::StackGuard guard(L_);
        const int table = lua_gettop(L_);
        const auto pushField = [&](Slot key) {
            lua_pushvalue(L_, key);
            lua_rawget(L_, table);
            return lua_gettop(L_);
        };
        if (!lua_rawequal(L_, pushField(kIdKey), kTypeName)) return;
        const int name = pushField(kTypeName);
        const auto nameText = lua_type(L_, name) == LUA_TSTRING ? lua::toString(L_, name) : std::nullopt;
        // Any other text would be code when the archive is loaded; such an object is written as a plain table.
        if (!nameText || !isLuaNamePath(*nameText) || !lua_istable(L_, pushField(kFieldsKey))) return;
        lua_replace(L_, table);
        text_ += *nameText;
    }

    /// Pops the table.
    void readSortedEntries(std::vector<Entry>& entries) {
        entries.clear();
        for (lua_pushnil(L_); lua_next(L_, -2); lua_pop(L_, 1)) {
            const int keyType = lua_type(L_, -2);
            if (keyType != LUA_TSTRING && keyType != LUA_TNUMBER && keyType != LUA_TBOOLEAN) {
                luaL_error(L_, "illegal key type: %d", keyType);
            }
            entries.push_back({read(-2), read(-1)});
        }
        lua_pop(L_, 1);
        if (!std::is_sorted(entries.begin(), entries.end(), kByKey)) std::sort(entries.begin(), entries.end(), kByKey);
    }

    Value read(int index) {
        switch (const int type = lua_type(L_, index)) {
            case LUA_TBOOLEAN: return lua_toboolean(L_, index) != 0;
            case LUA_TNUMBER: return lua_tonumber(L_, index);
            case LUA_TSTRING: return lua::checkStringOrNumber(L_, index);
            case LUA_TTABLE:
                lua_pushvalue(L_, index);
                lua_rawseti(L_, kWaiting, ++waiting_);
                return Nested{waiting_};
            default: return Unwritable{type};
        }
    }

    void writeKey(const Value& key) {
        if (const auto* name = std::get_if<std::string_view>(&key); name && isBareLuaKey(*name)) {
            text_ += *name;
        } else {
            text_ += '[';
            writeValue(key, 0);
            text_ += ']';
        }
        text_ += " = ";
    }

    void writeValue(const Value& value, size_t depth) {
        if (const auto* number = std::get_if<double>(&value)) {
            appendLuaNumber(text_, *number);
        } else if (const auto* string = std::get_if<std::string_view>(&value)) {
            appendLuaString(text_, *string);
        } else if (const auto* flag = std::get_if<bool>(&value)) {
            text_ += *flag ? "true" : "false";
        } else if (const auto* nested = std::get_if<Nested>(&value)) {
            lua_rawgeti(L_, kWaiting, nested->waitingAt);
            writeTable(depth);
        } else if (lenient_) {
            text_ += placeholderOf(std::get<Unwritable>(value).type);
        } else {
            lua::raise(L_, "tableToString: invalid value type");
        }
    }

    lua_State* L_;
    const bool lenient_;
    const bool typed_;
    std::string text_;
    /// Tables of one depth are written one after another, so they share a list.
    std::vector<Entry> entriesByDepth_[kDeepestLevel + 1];
    int waiting_ = 0;
};

int tableToString_L(lua_State* L) {
    luaL_checktype(L, kRoot, LUA_TTABLE);
    lua_settop(L, kTypeName);
    lua_pushliteral(L, "id");
    lua_pushliteral(L, "t");
    lua_newtable(L);
    const std::string text = TableWriter(L).write();
    return lua::results(L, text);
}

constexpr luaL_Reg kFunctions[] = {{"tableToString", lua::entry<tableToString_L>}, {}};

}  // namespace

int openQFTableArchivingImp_L(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf
