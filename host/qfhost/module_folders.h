#pragma once

#include <string>

namespace qfhost {

/// From now on every universe finds modules beside `script`, then on LUA_PATH, then in the toolkit.
void findModulesBeside(const std::string& script);

}  // namespace qfhost
