#include "core/lua/namespace.h"

#include "core/lua/binding/call.h"
#include "imaging/modules.h"
#include "quendal/imaging.h"
#include "xmp/glue/glue.h"

namespace qf::imaging {
namespace {

const luaL_Reg kModules[] = {
    {"KSImageUtils", lua::entry<openImageUtils_L>},
    {"KSJpegDecodeService", lua::entry<openJpegDecodeService_L>},
    {"QFXmpImp", lua::entry<openXmp_L>},
    {},
};

}  // namespace
}  // namespace qf::imaging

int QFImaging_initialize() {
    // The engine comes first, so that no universe can load its module too early.
    const bool started = qf::xmp::XMPGlue_Initialize().orThrow();
    static const qf::lua::Namespace registered("QFImaging", qf::imaging::kModules);
    return started;
}
