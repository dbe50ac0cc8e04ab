#pragma once

#include "core/lua/binding/values.h"

namespace qf {

/// The functions of KSDateImp that write dates for people, in the user's locale.
extern const luaL_Reg kLocaleDateFunctions[];

}  // namespace qf
