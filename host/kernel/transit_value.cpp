#include "transit_value.h"

namespace hx {
namespace {

constexpr int kDeepestTable = 100;
constexpr int kSlotsPerLevel = 4;

template <class... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};
template <class... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

TransitValue readValue(lua_State* L, int index, int depth);

TransitValue::Table readTable(lua_State* L, int index, int depth) {
    if (depth == kDeepestTable) luaL_error(L, "a table is nested too deeply for transit");
    luaL_checkstack(L, kSlotsPerLevel, "table in transit");
    TransitValue::Table table;
    lua_pushvalue(L, index);
    for (lua_pushnil(L); lua_next(L, -2); lua_pop(L, 1)) {
        table.push_back(readValue(L, -2, depth + 1));
        table.push_back(readValue(L, -1, depth + 1));
    }
    lua_pop(L, 1);
    return table;
}

TransitValue readValue(lua_State* L, int index, int depth) {
    switch (lua_type(L, index)) {
        case LUA_TNONE:
        case LUA_TNIL: return {};
        case LUA_TBOOLEAN: return {lua_toboolean(L, index) != 0};
        case LUA_TNUMBER: return {lua_tonumber(L, index)};
        case LUA_TLIGHTUSERDATA: return {lua_touserdata(L, index)};
        case LUA_TSTRING: return {std::string(lua_tostring(L, index), lua_objlen(L, index))};
        case LUA_TTABLE: return {readTable(L, index, depth)};
        default: break;
    }
    const HxDirectObjectClass* type = classAt(L, index);
    if (type && type->copy) return {PackedObject(*type, lua_touserdata(L, index), false)};
    luaL_error(L, "a %s cannot go into transit", type ? type->name : luaL_typename(L, index));
    return {};
}

void pushTable(lua_State* L, TransitValue::Table& table) {
    lua_createtable(L, 0, static_cast<int>(table.size() / 2));
    for (size_t key = 0; key < table.size(); key += 2) {
        table[key].moveTo(L);
        table[key + 1].moveTo(L);
        lua_rawset(L, -3);
    }
}

}  // namespace

TransitValue TransitValue::read(lua_State* L, int index) {
    return readValue(L, index, 0);
}

void TransitValue::moveTo(lua_State* L) {
    luaL_checkstack(L, kSlotsPerLevel, "value in transit");
    std::visit(Overloaded{
                   [L](std::monostate) { lua_pushnil(L); },
                   [L](bool boolean) { lua_pushboolean(L, boolean); },
                   [L](double number) { lua_pushnumber(L, number); },
                   [L](void* pointer) { lua_pushlightuserdata(L, pointer); },
                   [L](std::string& text) { lua_pushlstring(L, text.data(), text.size()); },
                   [L](Table& table) { pushTable(L, table); },
                   [L](PackedObject& object) { object.moveTo(L); },
               },
               content);
}

void TransitValue::show(HxTransitCargoVisitor visit, void* context) const {
    const auto emit = [=](HxTransitCargoRecord record) { visit(context, &record); };
    std::visit(Overloaded{
                   [&](std::monostate) { emit({.type = LUA_TNIL}); },
                   [&](bool boolean) { emit({.type = LUA_TBOOLEAN, .boolean = boolean}); },
                   [&](double number) { emit({.type = LUA_TNUMBER, .number = number}); },
                   [&](void*) { emit({.type = LUA_TLIGHTUSERDATA}); },
                   [&](const PackedObject&) { emit({.type = LUA_TUSERDATA}); },
                   [&](const std::string& text) {
                       emit({.type = LUA_TSTRING, .stringLength = text.size(), .stringBytes = text.data()});
                   },
                   [&](const Table& table) {
                       emit({.type = LUA_TTABLE, .pairCount = static_cast<int32_t>(table.size() / 2)});
                       for (const TransitValue& value : table) value.show(visit, context);
                       if (!table.empty()) emit({.type = LUA_TTABLE, .pairCount = -1});
                   },
               },
               content);
}

}  // namespace hx
