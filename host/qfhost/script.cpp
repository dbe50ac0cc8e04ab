/*
 * Runs the user's script and turns its outcome into the exit code. Both ways of running meet in
 * `runScript`: one schedules it on a message processor, the other calls it from the main loop. The
 * script can steer the end through `HxHost`, where `stayAlive` sets a flag for the whole process
 * that is read once the main chunk has finished, and `exit` ends the process at once. The
 * arguments are stored without a lock, and so have to be in place before any universe opens that
 * module.
 */
#include "script.h"

#include <hx/kernel.h>

#include <atomic>
#include <cstdio>

#include "ending.h"
#include "protected_call.h"
#include "quendal/lua_processor.h"
#include "quendal/messaging.h"
#include "quendal/packages.h"

namespace qfhost {
namespace {

constexpr const char* kProcessorId = ":lua:qfhost";
constexpr int kHighestExitCode = 255;

std::vector<std::string>& hostArguments() {
    static auto& arguments = *new std::vector<std::string>;
    return arguments;
}

constinit std::atomic<bool> staysAlive{false};

int stayAlive_L(lua_State*) {
    staysAlive = true;
    return 0;
}

int exit_L(lua_State* L) {
    const int64_t code = HxLua_optInteger(L, 1, kSuccess);
    // The system keeps only the low byte, which would make 256 a success.
    luaL_argcheck(L, code >= 0 && code <= kHighestExitCode, 1, "an exit code is from 0 to 255");
    // Does not return, hence no result for Lua.
    endProcess(L, static_cast<int>(code));
}

int openHost_L(lua_State* L) {
    static constexpr luaL_Reg kFunctions[] = {{"stayAlive", stayAlive_L}, {"exit", exit_L}, {}};
    lua_newtable(L);
    luaL_register(L, nullptr, kFunctions);
    lua_newtable(L);
    int position = 0;
    // Lua counts from 1: the arguments a and b become args[1] and args[2].
    for (const std::string& argument : hostArguments()) {
        lua_pushstring(L, argument.c_str());
        lua_rawseti(L, -2, ++position);
    }
    lua_setfield(L, -2, "args");
    return 1;
}

int isMainUniverse_L(lua_State* L) {
    lua_pushboolean(L, HxLuaState_isMainUniverse(L) != 0);
    return 1;
}

int openProcessUtils_L(lua_State* L) {
    lua_newtable(L);
    lua_pushcfunction(L, isMainUniverse_L);
    lua_setfield(L, -2, "isMainUniverse");
    return 1;
}

int runScript_L(lua_State* L) {
    runScript(L, *static_cast<const std::string*>(lua_touserdata(L, 1)));
    return 0;
}

}  // namespace

void registerHostModules(std::vector<std::string> arguments) {
    static constexpr luaL_Reg kModules[] = {{"HxHost", openHost_L}, {"HxProcessUtils", openProcessUtils_L}, {}};
    hostArguments() = std::move(arguments);
    ksl_addPackageLoaders(kModules);
}

void runScript(lua_State* L, const std::string& path) {
    // Kept apart from `succeeded`, because a load error is printed inside the body, which then
    // returns normally. A syntax error thus gives a nonzero status with success, and an error at
    // run time a zero status without it.
    int status = 0;
    const bool succeeded = runProtected(L, [&] {
        status = luaL_loadfile(L, path.c_str());
        if (status == 0) {
            lua_call(L, 0, 0);
        } else {
            std::fprintf(stderr, "qfhost: %s\n", lua_tostring(L, -1));
        }
    });
    // A file that cannot be opened or read exits with 2, as bad usage does; a syntax or run-time
    // error exits with 1.
    if (status == LUA_ERRFILE) endProcess(L, kBadUsage);
    if (status != 0 || !succeeded) endProcess(L, kScriptFailed);
    // If the flag is set, control goes back to the caller, and the universe can go on handling
    // events.
    if (!staysAlive) endProcess(L, kSuccess);
}

void runInProcessor(std::string path) {
    // An id with the script in it would name a module, and a path can be anything. The reference is never given up.
    QFMessaging_Processor* processor = QFMessaging_Processor_createForId(kProcessorId);
    // Only the address of `path` is passed to the other thread. The parameter outlives its use
    // there because this function never returns.
    if (!QFLuaMessagingProcessor_scheduleFunctionWithLightUserdataInLuaState(processor, false, runScript_L, &path)) {
        std::fputs("qfhost: cannot start a message processor\n", stderr);
        endProcess(nullptr, kScriptFailed);
    }
    waitForTheEnd();
}

}  // namespace qfhost
