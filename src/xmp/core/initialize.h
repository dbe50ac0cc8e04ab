#pragma once

namespace qf::xmp {

/// Registers the standard namespaces and aliases, once. It must have run before the engine is used. Returns true.
bool Initialize();

}  // namespace qf::xmp
