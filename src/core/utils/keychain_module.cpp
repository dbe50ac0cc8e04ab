// KSKeychainManager: the application's secrets, in the user's credential store.

#include "base/configuration.h"
#include "base/utf.h"
#include "core/lua/binding/values.h"
#include "core/utils/modules.h"
#include "platform/credentials.h"

namespace qf {
namespace {

void checkArgumentCount(lua_State* L, bool isRight) {
    if (!isRight) lua::raise(L, "Invalid Number of Arguments");
}

std::string wellFormed(const char* text) {
    return text ? toUtf8(toUtf16(text)) : "";
}

std::string checkKey(lua_State* L) {
    return wellFormed(luaL_checkstring(L, 1));
}

std::string targetOf(const std::string& key) {
    return wellFormed(coreConfiguration().keychainResourceName) + ": " + key;
}

int write_L(lua_State* L) {
    checkArgumentCount(L, lua_gettop(L) == 2);
    const std::string key = checkKey(L);
    const std::string_view secret = lua_isstring(L, 2) ? lua::checkStringOrNumber(L, 2) : "";
    if (const auto error = platform::storeCredential(targetOf(key), key, secret)) {
        lua::raise(L, "Failed to write to keychain. Error: " + std::to_string(error.value()));
    }
    return 0;
}

int read_L(lua_State* L) {
    checkArgumentCount(L, lua_gettop(L) == 1);
    return lua::results(L, platform::findCredential(targetOf(checkKey(L))));
}

int delete_L(lua_State* L) {
    checkArgumentCount(L, lua_gettop(L) >= 1);
    if (const auto error = platform::removeCredential(targetOf(checkKey(L)))) {
        lua::raise(L, "Failed to delete from keychain. Error: " + std::to_string(error.value()));
    }
    return 0;
}

constexpr luaL_Reg kFunctions[] = {
    {"write", lua::entry<write_L>},
    {"read", lua::entry<read_L>},
    {"delete", lua::entry<delete_L>},
    {},
};

}  // namespace

int openKSKeychainManager_L(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf
