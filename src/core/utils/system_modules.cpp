// QFPlatformInfoImp, QFDeviceInfoImp, QFInsomniaImp and QFAppMemoryUsage: the computer and the process.

#include "base/path_text.h"
#include "core/lua/binding/values.h"
#include "core/utils/modules.h"
#include "platform/known_folders.h"
#include "platform/sleep_prevention.h"
#include "platform/system_info.h"
#include "quendal/system_info.h"

namespace qf {
namespace {

// Lua callers choose their rules for paths by the system's name, version and separator. The library follows those
// rules everywhere, so it gives the same answers everywhere.
constexpr uint32_t kMajorVersion = 6;
constexpr uint32_t kMinorVersion = 3;

std::string applicationName() {
    const std::string executable = platform::executablePath().valueOr("");
    const std::string_view leaf = KSPathUtils_leafName(executable);
    return std::string(leaf.substr(0, leaf.rfind('.')));
}

int getOSVersion_L(lua_State* L) {
    return lua::results(L, std::to_string(kMajorVersion) + '.' + std::to_string(kMinorVersion));
}

int getAppName_L(lua_State* L) {
    return lua::results(L, applicationName());
}

int getAppIdentifier_L(lua_State* L) {
    return lua::results(L, "QuendalFoundation");
}

int getProcessID_L(lua_State* L) {
    return lua::results(L, platform::processId());
}

int hasACPower_L(lua_State* L) {
    return lua::results(L, platform::powerStatus().onMains);
}

int hasBatteryPower_L(lua_State* L) {
    return lua::results(L, platform::powerStatus().hasBattery);
}

constexpr luaL_Reg kPlatformFunctions[] = {
    {"getOSVersion", lua::entry<getOSVersion_L>},
    {"getAppName", lua::entry<getAppName_L>},
    {"getAppIdentifier", lua::entry<getAppIdentifier_L>},
    {"getProcessID", lua::entry<getProcessID_L>},
    {"hasACPower", lua::entry<hasACPower_L>},
    {"hasBatteryPower", lua::entry<hasBatteryPower_L>},
    {},
};

template <platform::Result<std::string> (*lookUp)()>
int nameOrNil_L(lua_State* L) {
    const auto name = lookUp();
    return name ? lua::results(L, *name) : lua::results(L, nullptr);
}

int deviceId_L(lua_State* L) {
    const auto address = platform::firstHardwareAddress();
    if (!address) return lua::results(L, nullptr);
    std::string id;
    for (const uint8_t& byte : *address) id += (id.empty() ? "" : ":") + toHex({&byte, 1});
    return lua::results(L, id);
}

int numCPUs_L(lua_State* L) {
    return lua::results(L, platform::processorCount());
}

constexpr luaL_Reg kDeviceFunctions[] = {
    {"deviceName", lua::entry<nameOrNil_L<platform::computerName>>},
    {"userName", lua::entry<nameOrNil_L<platform::userName>>},
    {"macAddress", lua::entry<deviceId_L>},
    {"uniqueVendorIdentifier", lua::entry<deviceId_L>},
    {"uniqueDeviceId", lua::entry<deviceId_L>},
    {"numCPUs", lua::entry<numCPUs_L>},
    {},
};

int preventSystemSleep_L(lua_State* L) {
    using platform::KeepAwake;
    const int64_t level = HxLua_optInteger(L, 1, 0);
    const KeepAwake what = level < 0    ? KeepAwake::nothing
                           : level == 0 ? KeepAwake::system
                                        : KeepAwake::systemAndDisplay;
    platform::keepAwake(what, applicationName());
    return 0;
}

constexpr luaL_Reg kInsomniaFunctions[] = {{"preventSystemSleep", lua::entry<preventSystemSleep_L>}, {}};

int refuse_L(lua_State* L) {
    lua::raise(L, lua_tostring(L, lua_upvalueindex(1)));
}

/// Gives the table on top of the stack a function that only raises `message`.
void setRefusal(lua_State* L, const char* name, const char* message) {
    lua::push(L, message);
    lua_pushcclosure(L, lua::entry<refuse_L>, 1);
    lua_setfield(L, -2, name);
}

}  // namespace

int openQFPlatformInfoImp_L(lua_State* L) {
    lua::pushModule(L, kPlatformFunctions);
    for (const char* flag : {"isWindows", "isDesktop", "hasKVT", "hasQuorvelle"}) lua::setField(L, flag, true);
    lua::setField(L, "folderSeparator", "\\");
    return 1;
}

int openQFDeviceInfoImp_L(lua_State* L) {
    lua::pushModule(L, kDeviceFunctions);
    setRefusal(L, "deviceModel", "deviceModel is not yet implemented");
    setRefusal(L, "cpuType", "cpuType is not yet implemented");
    return 1;
}

int openQFInsomniaImp_L(lua_State* L) {
    return lua::pushModule(L, kInsomniaFunctions);
}

int openQFAppMemoryUsage_L(lua_State* L) {
    lua_newtable(L);
    setRefusal(L, "getPeakUsage", "QFAppMemoryUsage.getPeakUsage_L() not supported on Windows");
    setRefusal(L, "getCurrentUsage", "QFAppMemoryUsage.getCurrentUsage_L() not supported on Windows");
    setRefusal(L, "startPolling", "QFAppMemoryUsage.startPolling_L() not supported on Windows");
    return 1;
}

}  // namespace qf

void QFPlatformInfoWin_getWindowsVersion(uint32_t* major, uint32_t* minor) {
    if (major) *major = qf::kMajorVersion;
    if (minor) *minor = qf::kMinorVersion;
}

bool QFPlatformInfoWin_isWindows7OrLater() {
    return std::pair(qf::kMajorVersion, qf::kMinorVersion) >= std::pair(6U, 1U);
}
