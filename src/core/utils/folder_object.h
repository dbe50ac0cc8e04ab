#pragma once

#include "quendal/rc_object.h"

namespace qf {

/// The class of the folder objects that other native code makes. The library makes none.
extern const QFLuaRCObjectClass QFFolder;

}  // namespace qf
