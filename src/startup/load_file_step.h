#pragma once

namespace qf {

/// From now on, every universe that is prepared sends `require` through `QFCore_loadFile`.
void addLoadFileToRequire();

}  // namespace qf
