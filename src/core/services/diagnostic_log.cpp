#include "core/lua/binding/values.h"
#include "core/lua/blonde.h"
#include "core/services/logging.h"
#include "core/threading/processor_registry.h"

namespace qf {
namespace {

/// The processor to which the others send their statistics.
constexpr const char* kDiagnosticLogId = "QFDiagnosticLogImp.lua";

void broadcastFirstValue(lua_State* L, const char* message) {
    broadcastExternalMessage(selector(message), copyData(blonde::encode(L, 1).bytes()));
}

int sendDiagnosticLogRequest_L(lua_State* L) {
    lua_settop(L, 0);
    lua::push(L, kDiagnosticLogId);
    broadcastFirstValue(L, "QFDiagnosticLog_sendLogDataNow");
    return 0;
}

int dumpAllUniverses_L(lua_State* L) {
    lua_settop(L, 1);
    broadcastFirstValue(L, "debug_dumpUniverse");
    return 0;
}

}  // namespace

int openDiagnosticLog_L(lua_State* L) {
    static constexpr luaL_Reg kFunctions[] = {
        {"sendDiagnosticLogRequest", lua::entry<sendDiagnosticLogRequest_L>},
        {"dumpAllUniverses", lua::entry<dumpAllUniverses_L>},
        {},
    };
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf
