// The openers of the QFImaging namespace's modules.

#pragma once

#include <hx/kernel.h>

namespace qf::imaging {

int openImageUtils_L(lua_State* L);
int openJpegDecodeService_L(lua_State* L);
int openXmp_L(lua_State* L);

}  // namespace qf::imaging
