// QFDigestImpl: digests that are fed piece by piece. An object is the context block of a row of the digest table.

#include <cstring>

#include "base/digest.h"
#include "core/lua/binding/values.h"
#include "core/utils/digest_table.h"
#include "core/utils/modules.h"

namespace qf {
namespace {

// Every function of a row has the row and its objects' metatable as upvalues.
constexpr int kRow = lua_upvalueindex(1);
constexpr int kMetatable = lua_upvalueindex(2);

const QFDigestFuncInfo& ownRow(lua_State* L) {
    return *static_cast<const QFDigestFuncInfo*>(lua_touserdata(L, kRow));
}

void* checkSelf(lua_State* L) {
    // Each row has a metatable of its own, so an MD5 object is refused by the functions of SHA1.
    // The raw comparison runs no metamethod.
    if (lua_type(L, 1) != LUA_TUSERDATA || !lua_getmetatable(L, 1) || !lua_rawequal(L, -1, kMetatable)) {
        luaL_typerror(L, 1, (std::string(ownRow(L).name) + " digest").c_str());
    }
    lua_pop(L, 1);
    return lua_touserdata(L, 1);
}

DigestValue finishSelf(lua_State* L) {
    const QFDigestFuncInfo& row = ownRow(L);
    void* block = checkSelf(L);
    DigestValue value;
    // `final` gives 0 once `cleanup` has cleared the pointer in the block, which is how a
    // collected object is told from a live one.
    luaL_argcheck(L, row.final(value.storage.data(), block), 1, "digest has been collected");
    // HMAC has a `digestLength` of 0 because its length depends on the algorithm chosen at run
    // time, so the block is asked. SHA1 gives its fixed 20.
    value.length = row.digestLength != 0 ? row.digestLength : static_cast<size_t>(row.sizeFn(block));
    return value;
}

int init_L(lua_State* L) {
    const QFDigestFuncInfo& row = ownRow(L);
    void* block = lua_newuserdata(L, row.ctxSize);
    // `init` receives nothing but the block, so the Lua state travels inside it. HMAC reads its
    // algorithm and key from that state; the plain digests overwrite the pointer unread.
    std::memcpy(block, &L, sizeof(void*));
    if (!row.init(block))
        lua::raise(L, "Could not start the " + std::string(row.name) + " digest: bad algorithm or key");
    // Set only after `init` has succeeded, so no `__gc` runs on a block that failed to start.
    lua_pushvalue(L, kMetatable);
    lua_setmetatable(L, -2);
    return 1;
}

int update_L(lua_State* L) {
    void* block = checkSelf(L);
    const std::string_view bytes = lua::checkString(L, 2);
    ownRow(L).update(block, bytes.data(), bytes.size());
    lua_settop(L, 1);
    return 1;
}

int digest_L(lua_State* L) {
    const DigestValue value = finishSelf(L);
    return lua::results(L, toHex(value.bytes()), value.bytes());
}

// Finishing also starts the digest over, so a reset is a finish whose value is dropped. The object
// itself is returned, as by `update`, so that calls can be chained.
int reset_L(lua_State* L) {
    finishSelf(L);
    lua_settop(L, 1);
    return 1;
}

int collect_L(lua_State* L) {
    ownRow(L).cleanup(checkSelf(L));
    return 0;
}

/// Pushes the table `{init = ...}`.
void pushAlgorithm(lua_State* L, const QFDigestFuncInfo& row) {
    lua_newtable(L);
    const int metatable = lua_gettop(L);
    // Sets a closure in the table on top of the stack. The two pushes must keep the order of
    // `kRow` and `kMetatable`, and the row must outlive the closure, which holds a bare pointer to
    // it.
    const auto setFunction = [&](const char* name, lua_CFunction function) {
        lua::pushPointer(L, &row);
        lua_pushvalue(L, metatable);
        lua_pushcclosure(L, function, 2);
        lua_setfield(L, -2, name);
    };
    setFunction("__gc", lua::entry<collect_L>);

    lua_newtable(L);
    setFunction("update", lua::entry<update_L>);
    setFunction("digest", lua::entry<digest_L>);
    setFunction("reset", lua::entry<reset_L>);
    lua_setfield(L, metatable, "__index");

    lua_newtable(L);
    setFunction("init", lua::entry<init_L>);
    // The closures keep the metatable alive as an upvalue, so its stack slot can go and `{init =
    // ...}` is left on top.
    lua_remove(L, metatable);
}

}  // namespace

int openQFDigestImpl_L(lua_State* L) {
    lua_newtable(L);
    for (const QFDigestFuncInfo* row = QFDigestFuncInfoTable; row->ctxSize != 0; ++row) {
        pushAlgorithm(L, *row);
        lua_setfield(L, -2, row->name);
    }
    return 1;
}

}  // namespace qf
