/* HxKernel: a small stand-in for the application's kernel. */

#ifndef HX_KERNEL_H
#define HX_KERNEL_H

#include "hx/direct_object.h"
#include "hx/locks.h"
#include "hx/lua_support.h"
#include "hx/runtime.h"
#include "hx/transit.h"
#include "hx/universe.h"

#endif
