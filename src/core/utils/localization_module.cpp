// QFLocalizationUtilsImp: the user's locale.

#include <unicode/ulocdata.h>

#include "core/lua/binding/values.h"
#include "core/utils/modules.h"
#include "core/utils/user_locale.h"

namespace qf {
namespace {

int getLocaleId_L(lua_State* L) {
    return lua::results(L, userLocale().tag());
}

int getLanguageCode_L(lua_State* L) {
    return lua::results(L, userLocale().language);
}

int getRegionCode_L(lua_State* L) {
    return lua::results(L, userLocale().region);
}

int useMetric_L(lua_State* L) {
    UErrorCode status = U_ZERO_ERROR;
    const UMeasurementSystem system = ulocdata_getMeasurementSystem(userLocale().tag().c_str(), &status);
    return lua::results(L, U_FAILURE(status) || system != UMS_US);
}

constexpr luaL_Reg kFunctions[] = {
    {"getLocaleId", lua::entry<getLocaleId_L>},
    {"getLanguageCode", lua::entry<getLanguageCode_L>},
    {"getRegionCode", lua::entry<getRegionCode_L>},
    {"useMetric", lua::entry<useMetric_L>},
    {},
};

}  // namespace

int openQFLocalizationUtilsImp_L(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf
