#include "core/lua/namespace.h"

#include "core/lua/binding/call.h"
#include "quendal/web.h"
#include "web/json/modules.h"

namespace qf {
namespace {

const luaL_Reg kModules[] = {
    {"QFJsonValidatorImp", lua::entry<json::openJsonValidator_L>},
    {"rapidjson", lua::entry<json::openRapidJson_L>},
    {},
};

}  // namespace
}  // namespace qf

void QFWeb_initialize() {
    static const qf::lua::Namespace registered("QFWeb", qf::kModules);
}
