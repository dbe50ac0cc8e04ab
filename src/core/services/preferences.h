// User preferences. The toolkit's `KSPrefsImpLua` keeps them, in one private universe that every thread shares.

#pragma once

#include "quendal/export.h"

namespace qf {

/// `KSPrefsImp`: getValue, setValue and startWatchingPrefs.
int openPreferences_L(lua_State* L);

/// Closes that universe for good. Preferences that were never opened stay usable.
void closePreferences();

}  // namespace qf
