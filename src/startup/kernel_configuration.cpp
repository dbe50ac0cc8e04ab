/*
 * Answers the kernel's configuration questions, namely folders, a first-time check and native
 * switches, through callbacks installed at startup. Scripts set switches by name and native code
 * reaches the same slots by index through QFConfiguration_isEnabled, so both share one array.
 */
#include "startup/kernel_configuration.h"

#include <atomic>
#include <iterator>

#include <hx/kernel.h>
#include "base/path_text.h"
#include "base/standard_folders.h"
#include "core/lua/binding/values.h"
#include "platform/known_folders.h"
#include "quendal/core.h"

namespace qf {
namespace {

constinit HxBool sSwitches[256] = {};

// A further name needs an index below 256 and a place before the null row.
constexpr HxNamedInteger kSwitchRows[] = {{"SampleConfigFlag", 0}, {nullptr, 0}};
constexpr HxNamedIntegerTable kSwitchNames = {"QFConfiguration field name", kSwitchRows};

int applicationFolder_L(lua_State* L) {
    lua::push(L, KSPathUtils_parentPath(platform::executablePath().valueOr({})));
    return 1;
}

int applicationDataFolder_L(lua_State* L) {
    lua::push(L, standardFolder("vexorAppData", AppData::roaming));
    return 1;
}

int wasAskedBefore_L(lua_State* L) {
    static constinit std::atomic<bool> asked{false};
    // The exchange stores true and gives the old value, so one caller in the whole process gets
    // false, even if several threads ask at once.
    lua_pushboolean(L, asked.exchange(true));
    return 1;
}

int setNativeSwitch_L(lua_State* L) {
    // No slot has a negative index, so -1 cannot be mistaken for a switch.
    constexpr int kUnknown = -1;
    const auto index = static_cast<int>(HxLua_optNamedInteger_noThrow(L, 1, &kSwitchNames, kUnknown));
    if (index == kUnknown) return lua::results(L, nullptr, "QFConfiguration nativeSwitch: Unknown flag; ignoring.");
    if (!lua_isboolean(L, 2)) return lua::results(L, nullptr, "Native switches must be boolean");
    // The store is atomic because the slot is shared by the whole process and other threads may be
    // reading it.
    std::atomic_ref(*QFConfiguration_isEnabled(index)) = HxLua_checkBoolean(L, 2);
    lua_pushboolean(L, true);
    return 1;
}

}  // namespace

void installKernelConfigurationCallbacks() {
    const KrConfigurationCallbacks callbacks = {
        .applicationFolder = lua::entry<applicationFolder_L>,
        .applicationDataFolder = lua::entry<applicationDataFolder_L>,
        .wasAskedBefore = wasAskedBefore_L,
        .setNativeSwitch = lua::entry<setNativeSwitch_L>,
    };
    KrConfiguration_setConfigurationCallbacks(&callbacks);
}

int openConfiguration_L(lua_State* L) {
    KrConfiguration_push(L);
    return 1;
}

}  // namespace qf

uint32_t* QFConfiguration_isEnabled(int index) {
    // Valid indexes run from 0 to 255; 256 already throws.
    if (index < 0 || index >= std::ssize(qf::sSwitches)) {
        HxThrowProgramError("Assertion failed: index >= 0 && index < ( sizeof( sSwitches ) / sizeof( HxBool ) )");
    }
    // The array lives as long as the process, so a caller may keep the pointer and see later
    // changes through it.
    return &qf::sSwitches[index];
}
