#pragma once

#include <hx/kernel.h>

namespace qf::imaging {

/// The class of the objects that `QFXmpImp.QFXmp` makes.
const HxDirectObjectClass& xmpClass();

}  // namespace qf::imaging
