// The Lua module `QFSQLiteSetLogicImp` and its class `ResultSet`.

#include "core/lua/binding/object.h"
#include "sqlite/database_module.h"
#include "sqlite/set_table.h"
#include "sqlite/statement_class.h"

namespace qf::sqlite {
namespace {

/// Under this key a wrapper table remembers the module state that was registered through it. That address is only ever
/// compared: the state may be gone.
lua::RegistryKey moduleStateKey;

/// Empty only after its collection.
struct SetObject {
    Ref<ResultSet> set;
};

// Declared ahead because the class object below needs the methods, the methods need these two, and
// these two need the class object.
Ref<ResultSet> checkSet(lua_State* L, int index);
int pushSet(lua_State* L, Ref<ResultSet> set);

// Finds the open database in the wrapper's `_db` field and raises when there is none. The field's
// value stays on top of the stack, so callers must go on using absolute indexes, and `wrapper`
// must be one itself.
Database& checkDatabaseOfWrapper(lua_State* L, int wrapper) {
    luaL_checktype(L, wrapper, LUA_TTABLE);
    lua_getfield(L, wrapper, "_db");
    Database* database = toOpenDatabase(L, -1);
    if (!database) lua::raiseItemError(L, wrapper, "key '_db'", lua::typeProblem(L, -1, "QFSQLiteDatabaseImp"));
    return *database;
}

int setWithUnion(void*, lua_State* L) {
    return pushSet(L, checkSet(L, 1)->unionWith(*checkSet(L, 2)));
}

int setWithIntersection(void*, lua_State* L) {
    return pushSet(L, checkSet(L, 1)->intersectionWith(*checkSet(L, 2)));
}

int toArray(void*, lua_State* L) {
    lua::pushList(L, *checkSet(L, 1)->ids());
    return 1;
}

int copyFrom(void*, lua_State* L) {
    checkSet(L, 1)->copyFrom(*checkSet(L, 2));
    return 0;
}

int prepareForVirtualTable(void*, lua_State* L) {
    luaL_checktype(L, 2, LUA_TTABLE);
    lua::pushPointer(L, &moduleStateKey);
    lua_gettable(L, 2);
    const void* registered = lua_touserdata(L, -1);
    // Two addresses must agree: the one noted in the wrapper and the state its connection has now.
    // A wrapper whose `_db` was swapped for a connection with another state is refused, so the set
    // is not named where the wrapper's tables would not look.
    auto* state = registered ? QFSQLiteSetModuleState::of(checkDatabaseOfWrapper(L, 2).connection()) : nullptr;
    if (!state || state != registered) HxLua_throwProgramError(L, kNoConnection);
    return lua::results(L, state->add(checkSet(L, 1)));
}

int equals(void*, lua_State* L) {
    return lua::results(L, *checkSet(L, 1)->ids() == *checkSet(L, 2)->ids());
}

int length(void*, lua_State* L) {
    return lua::results(L, checkSet(L, 1)->ids()->size());
}

/// The source keeps its set even when the host asks for a move.
void shareSet(void* destination, void* source, size_t, int) {
    // Copies the reference, so both objects stand for one set, and a `copyFrom` into either shows
    // in both.
    new (destination) SetObject(*static_cast<SetObject*>(source));
}

const lua::Method kMethods[] = {
    {"setWithUnion", setWithUnion},
    {"setWithIntersection", setWithIntersection},
    {"toArray", toArray},
    {"copyFrom", copyFrom},
    {"_prepareForVirtualTable", prepareForVirtualTable},
    {"__gc", lua::reset<SetObject>},
    {"__eq", equals},
    {},
};
const lua::Method kProperties[] = {{"length", length}, {}};
const lua::Class<SetObject> kClass(
    {.name = "ResultSet", .copy = shareSet, .methods = kMethods, .properties = kProperties});

Ref<ResultSet> checkSet(lua_State* L, int index) {
    const Ref<ResultSet>& set = kClass.check(L, index).set;
    // After `__gc` the object still has the right class but holds no set; this raises before a
    // caller can dereference it.
    if (!set) luaL_typerror(L, index, kClass.name);
    return set;
}

int pushSet(lua_State* L, Ref<ResultSet> set) {
    kClass.push(L, std::move(set));
    return 1;
}

int emptySet_L(lua_State* L) {
    return pushSet(L, makeRef<ResultSet>());
}

int encodeSet_L(lua_State* L) {
    ResultSet::Ids ids;
    forEachRow(L, 1, [&](sqlite3_stmt* row) {
        const auto id = static_cast<uint32_t>(sqlite3_column_int(row, 0));
        // Keeps the list strictly ascending by dropping an id that is not above the last one kept:
        // rows 2, 5, 5, 3, 9 give 2, 5, 9. The query therefore has to order by id for the set to
        // be complete.
        if (ids.empty() || id > ids.back()) ids.push_back(id);
    });
    return pushSet(L, makeRef<ResultSet>(std::move(ids)));
}

int registerSetModule_L(lua_State* L) {
    Database& database = checkDatabaseOfWrapper(L, 1);
    database.checkNotCommitting(L);
    const auto* state = QFSQLiteSetModuleState::install(database.connection());
    // A second call for the same connection gives false and leaves the wrapper as it was, so the
    // mark from the first call stays valid.
    if (!state) return lua::results(L, false);
    lua::pushPointer(L, &moduleStateKey);
    lua::pushPointer(L, state);
    lua_rawset(L, 1);
    return lua::results(L, true);
}

const luaL_Reg kFunctions[] = {
    {"emptySet", lua::entry<emptySet_L>},
    {"encodeSet", lua::entry<encodeSet_L>},
    {"registerSetModule", lua::entry<registerSetModule_L>},
    {},
};

}  // namespace
}  // namespace qf::sqlite

int luaopen_QFSQLiteSetLogicImp(lua_State* L) {
    return qf::lua::pushModule(L, qf::sqlite::kFunctions);
}
