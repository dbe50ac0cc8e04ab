// The module KSJpegDecodeService.

#include "core/lua/ks_data.h"
#include "imaging/jpeg_header.h"
#include "imaging/modules.h"

namespace qf::imaging {
namespace {

/// The application draws JPEG data as it is, so this only makes a second handle. Anything else is handed back.
int decode_L(lua_State* L) {
    if (lua_gettop(L) == 0) lua_pushnil(L);
    if (Data* data = lua::toData(L, 1)) lua::pushData(L, Ref(data));
    return 1;
}

int decodeWidthHeightPlanesReferenceSize_L(lua_State* L) {
    const auto bytes = lua::toBytes(L, 1);
    if (!bytes) lua::raise(L, "decodeImageForData: invalid argument (expected KSData)");
    const auto header = KSJpegDecodeService_readHeader(*bytes);
    if (!header) return 0;

    const auto& [frame, reference] = *header;
    if (frame.width == 0 || frame.height == 0 || frame.components == 0) return 0;
    const int count = lua::results(L, frame.width, frame.height, frame.components);
    if (!reference || reference->width == 0 || reference->height == 0) return count;
    return count + lua::results(L, reference->width, reference->height);
}

const luaL_Reg kFunctions[] = {
    {"decode", lua::entry<decode_L>},
    {"decodeWidthHeightPlanesReferenceSize", lua::entry<decodeWidthHeightPlanesReferenceSize_L>},
    {},
};

}  // namespace

int openJpegDecodeService_L(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf::imaging
