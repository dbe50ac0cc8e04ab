// KSStringUtilsImp: letter case, trimming, comparing and base64. Texts are handled one UTF-16 code unit at a time.

#include <unicode/uchar.h>

#include <algorithm>

#include "base/utf.h"
#include "core/lua/binding/values.h"
#include "core/utils/modules.h"
#include "quendal/text.h"

namespace qf {
namespace {

template <UChar32 (*mapping)(UChar32)>
std::u16string mapped(std::u16string text) {
    for (char16_t& unit : text) unit = static_cast<char16_t>(mapping(unit));
    return text;
}

template <UChar32 (*mapping)(UChar32)>
int mapCase_L(lua_State* L) {
    return lua::results(L, toUtf8(mapped<mapping>(QFLuaStringToUTF16String(L, 1))));
}

int trim_L(lua_State* L) {
    std::u16string text = QFLuaStringToUTF16String(L, 1);
    text.erase(std::find_if_not(text.rbegin(), text.rend(), QFStringUtils_isWhiteSpace).base(), text.end());
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), QFStringUtils_isWhiteSpace));
    return lua::results(L, toUtf8(text));
}

/// Case decides only between texts that are otherwise equal.
int collate_L(lua_State* L) {
    const std::u16string a = QFLuaStringToUTF16String(L, 1);
    const std::u16string b = QFLuaStringToUTF16String(L, 2);
    const int ignoringCase = mapped<u_toupper>(a).compare(mapped<u_toupper>(b));
    return lua::results(L, std::clamp(ignoringCase != 0 ? ignoringCase : a.compare(b), -1, 1));
}

int getUTF16String_DEBUG_L(lua_State* L) {
    return lua::results(L, std::string_view("\x50\x4F\xC8\xCD\x54\x41\xC8"));
}

constexpr luaL_Reg kFunctions[] = {
    {"i18n_collate", lua::entry<collate_L>},
    {"i18n_localized_standard_compare", lua::entry<collate_L>},
    {"lower", lua::entry<mapCase_L<u_tolower>>},
    {"upper", lua::entry<mapCase_L<u_toupper>>},
    {"trim", lua::entry<trim_L>},
    {"encodeBase64", encodeBase64_L},
    {"decodeBase64", decodeBase64_L},
    {"getUTF16String_DEBUG", lua::entry<getUTF16String_DEBUG_L>},
    {},
};

}  // namespace

int openKSStringUtilsImp_L(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf

std::u16string QFLuaStringToUTF16String(lua_State* L, int index) {
    return qf::toUtf16(luaL_checkstring(L, index));
}

void QFPushUTF16String(lua_State* L, std::u16string text) {
    lua_pushstring(L, qf::toUtf8(text).c_str());
}
