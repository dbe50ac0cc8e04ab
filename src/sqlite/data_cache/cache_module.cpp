#include "sqlite/data_cache/cache_module.h"

#include <cstdio>
#include <new>

#include "core/lua/binding/registry.h"
#include "core/lua/ks_data.h"
#include "platform/system_path.h"
#include "quendal/lua_support.h"
#include "sqlite/data_cache/url_cache.h"

namespace qf::sqlite {
namespace {

constexpr const char* kTypeName = "KSSQLiteDataCache";
constexpr std::string_view kInMemory = ":memory:";
constexpr double kDefaultKeyLimit = 100;

/// The userdata; empty once closed. Its environment holds the path.
using CacheObject = std::unique_ptr<UrlCache>;

/// Every method has the metatable as its upvalue.
CacheObject& checkSelf(lua_State* L) {
    const bool isCache = lua_isuserdata(L, 1) && lua_getmetatable(L, 1) && lua_rawequal(L, -1, lua_upvalueindex(1));
    if (!isCache) luaL_typerror(L, 1, kTypeName);
    lua_pop(L, 1);
    return *static_cast<CacheObject*>(lua_touserdata(L, 1));
}

int store_L(lua_State* L) {
    const CacheObject& cache = checkSelf(L);
    const char* key = HxLua_checkString(L, 2);
    const auto value = lua::toBytes(L, 3);
    if (!value) return luaL_typerror(L, 3, "KSData");
    return lua::results(L, cache && cache->store(key, *value));
}

int fetch_L(lua_State* L) {
    const CacheObject& cache = checkSelf(L);
    const char* key = HxLua_checkString(L, 2);
    Ref<Data> value;
    const auto allocate = [&value](size_t size) {
        void* room = nullptr;
        value = KSDataImp_createMutable(size, &room);
        return room;
    };
    if (cache && !cache->fetch(key, allocate)) lua::raise(L, "An error occurred during the fetch");
    if (!value) return 0;
    lua::pushData(L, std::move(value));
    return 1;
}

int remove_L(lua_State* L) {
    const CacheObject& cache = checkSelf(L);
    const char* key = HxLua_checkString(L, 2);
    return lua::results(L, cache && cache->remove(key));
}

std::vector<std::string> checkKeys(lua_State* L, int index) {
    constexpr const char* kExpected = "table (string array)";
    if (!lua_istable(L, index)) luaL_typerror(L, index, kExpected);
    std::vector<std::string> keys;
    for (lua_pushnil(L); lua_next(L, index); lua_pop(L, 1)) {
        if (lua_type(L, -2) != LUA_TNUMBER || !lua_isstring(L, -1)) luaL_typerror(L, index, kExpected);
        keys.emplace_back(lua_tostring(L, -1));
    }
    return keys;
}

int removeBulk_L(lua_State* L) {
    const CacheObject& cache = checkSelf(L);
    const std::vector<std::string> keys = checkKeys(L, 2);
    return lua::results(L, cache ? cache->removeEach(keys) : 0);
}

int removeAll_L(lua_State* L) {
    const CacheObject& cache = checkSelf(L);
    return lua::results(L, cache ? cache->removeAll() : 0);
}

int enumerateKeys_L(lua_State* L) {
    const CacheObject& cache = checkSelf(L);
    const char* after = lua_tostring(L, 2);
    const double limit = lua_tonumber(L, 3);
    const auto keys = cache ? cache->keys(after, limit != 0 ? limit : kDefaultKeyLimit) : std::vector<std::string>();
    if (!keys) lua::raise(L, "An error occurred while enumerating keys");
    lua::pushList(L, *keys);
    return 1;
}

int vacuum_L(lua_State* L) {
    if (const CacheObject& cache = checkSelf(L)) {
        cache->vacuum();
    } else {
        std::fputs("No statement (Vacuum)\n", stderr);
    }
    return 0;
}

int checkpoint_L(lua_State* L) {
    if (const CacheObject& cache = checkSelf(L)) cache->checkpoint();
    return 0;
}

int path_L(lua_State* L) {
    checkSelf(L);
    lua_getfenv(L, 1);
    lua_getfield(L, -1, "path");
    return 1;
}

int close_L(lua_State* L) {
    checkSelf(L).reset();
    return 0;
}

void deleteFiles(lua_State* L, const std::string& path) {
    lua_getglobal(L, "require");
    lua::push(L, "QFFileUtils");
    lua_call(L, 1, 1);
    lua_getfield(L, -1, "delete");
    for (const char* suffix : {"", "-shm", "-wal"}) {
        const lua::StackGuard guard(L);
        lua_pushvalue(L, -1);
        lua_pcall(L, lua::results(L, path + suffix), 0, 0);
    }
}

int haltAndDelete_L(lua_State* L) {
    close_L(L);
    if (!lua_toboolean(L, 2)) return 0;
    path_L(L);
    const std::string path(lua::checkString(L, -1));
    if (!path.empty() && path != kInMemory) deleteFiles(L, path);
    return 0;
}

const luaL_Reg kMethods[] = {
    {"store", lua::entry<store_L>},         {"fetch", lua::entry<fetch_L>},
    {"remove", lua::entry<remove_L>},       {"removeBulk", lua::entry<removeBulk_L>},
    {"removeAll", lua::entry<removeAll_L>}, {"enumerateKeys", lua::entry<enumerateKeys_L>},
    {"vacuum", lua::entry<vacuum_L>},       {"checkpoint", lua::entry<checkpoint_L>},
    {"path", lua::entry<path_L>},           {"haltAndDelete", lua::entry<haltAndDelete_L>},
    {"close", lua::entry<close_L>},         {},
};

void fillMetatable(lua_State* L, int metatable, const void*) {
    lua_newtable(L);
    lua_pushvalue(L, metatable);
    luaI_openlib(L, nullptr, kMethods, 1);
    lua_getfield(L, -1, "close");
    lua_setfield(L, metatable, "__gc");
    lua_setfield(L, metatable, "__index");
    ksl_setToStringMetamethodAndProtectMetatablef(L, metatable, "%s", kTypeName);
}

CacheObject& pushCacheObject(lua_State* L, std::string_view path) {
    static lua::RegistryKey metatableKey;
    auto* object = new (lua_newuserdata(L, sizeof(CacheObject))) CacheObject;
    lua_newtable(L);
    lua::setField(L, "path", path);
    lua_setfenv(L, -2);
    ksl_pushOrConstructTableForInfo(L, LUA_REGISTRYINDEX, &metatableKey, fillMetatable);
    lua_setmetatable(L, -2);
    return *object;
}

/// To SQLite an empty path is a temporary file of its own.
std::string normalizedPath(std::string_view path) {
    if (path.starts_with(kInMemory)) return std::string(kInMemory);
    return std::string(path.starts_with(":temp:") ? "" : path);
}

int openCache_L(lua_State* L) {
    const std::string path = normalizedPath(luaL_checkstring(L, 1));
    const auto memoryBytes = saturateTo<int64_t>(lua_tonumber(L, 2));
    const auto access = lua_toboolean(L, 3) ? UrlCache::Access::writable : UrlCache::Access::readOnly;
    CacheObject& cache = pushCacheObject(L, path);
    cache = UrlCache::open(platform::toSystemPath(path), access, memoryBytes);
    return cache ? 1 : lua::results(L, nullptr, "Failed to open data cache at: " + path);
}

const luaL_Reg kFunctions[] = {{"openCache", lua::entry<openCache_L>}, {}};

}  // namespace

int luaopen_KSDataCacheServiceImp(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf::sqlite
