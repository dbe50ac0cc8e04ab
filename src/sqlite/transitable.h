#pragma once

#include "core/lua/binding/object.h"
#include "sqlite/handles.h"

namespace qf::sqlite {

/// An open connection on its way to another universe. It moves whenever it is packed, so only one object ever has it.
struct Transitable {
    ConnectionHandle connection;
};

extern const lua::Class<Transitable> kTransitableClass;

}  // namespace qf::sqlite
