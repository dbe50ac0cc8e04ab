#pragma once

#include "quendal/packages.h"

namespace qf::lua {

/// Registers a namespace: the file of its chunks and, optionally, its list of native modules, which must be static.
/// As a function's static it is also the namespace's once-guard:
///
///     void QFWeb_initialize() { static const lua::Namespace registered("QFWeb", kModules); }
struct Namespace {
    explicit Namespace(const char* name, const luaL_Reg* modules = nullptr) {
        QFLuaPackage_registerNamespace(name);
        if (modules) ksl_addPackageLoaders(modules);
    }
};

}  // namespace qf::lua
