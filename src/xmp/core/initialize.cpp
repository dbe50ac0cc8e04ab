/*
 * The namespaces go in before the aliases, inside a local static's initializer, so that
 * simultaneous first calls still run it once.
 */
#include "xmp/core/initialize.h"

#include "xmp/core/aliases.h"
#include "xmp/core/namespace_table.h"
#include "xmp/core/standard_namespaces.h"

namespace qf::xmp {

bool Initialize() {
    static const bool initialized = [] {
        for (const auto& [prefix, uri] : kStandardNamespaces) registeredNamespaces().Define(uri, prefix);
        RegisterStandardAliases();
        return true;
    }();
    return initialized;
}

}  // namespace qf::xmp
