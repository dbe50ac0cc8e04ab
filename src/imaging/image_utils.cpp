// The module KSImageUtils: the size of a thumbnail.

#include <algorithm>
#include <cmath>

#include "core/lua/binding/values.h"
#include "imaging/modules.h"

namespace qf::imaging {
namespace {

struct ThumbnailLimits {
    double maximumWidth;
    double portraitHeight;
    /// The height of a landscape thumbnail, and the greatest width of a portrait one.
    double baseSize;
};

/// By whether thumbnails are small, then by whether portraits may be taller than landscapes.
constexpr ThumbnailLimits kLimits[2][2] = {
    {{2000, 128, 128}, {2000, 160, 128}},
    {{1000, 73, 73}, {1000, 84, 56}},
};

struct Size {
    double width;
    double height;
};

double wholePixels(double length) {
    return std::max(std::floor(length + 0.5), 1.0);
}

Size thumbnailSize(double aspect, const ThumbnailLimits& limits) {
    const auto [maximumWidth, portraitHeight, base] = limits;
    if (std::isnan(aspect) || aspect <= 0) return {base, base};
    if (base * aspect >= maximumWidth) return {maximumWidth, wholePixels(maximumWidth / aspect)};
    if (aspect >= 1) return {wholePixels(base * aspect), base};
    if (base >= portraitHeight * aspect) return {wholePixels(portraitHeight * aspect), portraitHeight};
    return {base, wholePixels(base / aspect)};
}

int thumbnailSizeForAspectRatio_L(lua_State* L) {
    const Size size = thumbnailSize(lua_tonumber(L, 1), kLimits[lua_toboolean(L, 2)][lua_toboolean(L, 3)]);
    return lua::results(L, size.width, size.height);
}

int useNewLayout_L(lua_State* L) {
    return lua::results(L, true);
}

const luaL_Reg kFunctions[] = {
    {"thumbnailSizeForAspectRatio", lua::entry<thumbnailSizeForAspectRatio_L>},
    {"useNewLayout", lua::entry<useNewLayout_L>},
    {},
};

}  // namespace

int openImageUtils_L(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf::imaging
