/*
 * Lists the web modules by the names Lua knows them by and registers the list under "QFWeb".
 */
#include "core/lua/namespace.h"

#include "core/lua/binding/call.h"
#include "quendal/web.h"
#include "quendal/zeroconf.h"
#include "web/http/modules.h"
#include "web/json/modules.h"
#include "web/reachability/module.h"

namespace qf {
namespace {

// The empty last entry marks the end of the list.
const luaL_Reg kModules[] = {
    {"QFHttpClientImp_native", lua::entry<http::openNativeClient_L>},
    {"QFHttpClientImp_curl", lua::entry<http::openCurlClient_L>},
    {"QFBonjourImpRx_native", lua::entry<luaopen_QFBonjourImpRx_native>},
    {"QFReachabilityImp", lua::entry<openQFReachabilityImp_L>},
    {"QFJsonValidatorImp", lua::entry<json::openJsonValidator_L>},
    {"rapidjson", lua::entry<json::openRapidJson_L>},
    {},
};

}  // namespace
}  // namespace qf

void QFWeb_initialize() {
    // A static is built once, so calling this again registers nothing more.
    static const qf::lua::Namespace registered("QFWeb", qf::kModules);
}
