/*
 * Holds each registered pair twice, by URI and by prefix, so that both directions are lookups in a
 * map. Define fills both maps under the write lock, while the getters share the read lock. The
 * views they return point into map entries, which std::map does not move when others are added.
 */
#include "xmp/core/namespace_table.h"

#include "base/scope_exit.h"
#include "xmp/core/names.h"

namespace qf::xmp {

namespace {

/// XML keeps this prefix for declarations, so it counts as taken.
constexpr std::string_view kDeclarationPrefix = "xmlns";

std::string_view withoutColon(std::string_view prefix) {
    if (prefix.ends_with(':')) prefix.remove_suffix(1);
    return prefix;
}

std::optional<std::string_view> lookUp(const auto& map, std::string_view key) {
    const auto found = map.find(key);
    if (found == map.end()) return std::nullopt;
    return found->second;
}

}  // namespace

XMP_NamespaceTable::Definition XMP_NamespaceTable::Define(std::string_view uri, std::string_view suggestedPrefix) {
    const std::string_view stem = withoutColon(suggestedPrefix);
    VerifySimpleXMLName(stem);

    // Held from the search to the last insertion, so two threads cannot both find the same URI
    // missing and register it twice.
    const WriteGuard guard(lock_);
    auto entry = uriToPrefixMap_.find(uri);
    if (entry == uriToPrefixMap_.end()) {
        const auto inverse = prefixToURIMap_.emplace(freePrefixLike(stem), uri).first;
        // Should the second insertion throw, this removes the first, so that no prefix stays taken
        // without its URI.
        ScopeExit undo([&] { prefixToURIMap_.erase(inverse); });
        entry = uriToPrefixMap_.emplace(uri, inverse->first + ':').first;
        undo.dismiss();
    }
    // A known URI keeps its old prefix, and the flag then tells whether that happens to be the
    // suggested one.
    return {entry->second, withoutColon(entry->second) == stem};
}

std::optional<std::string_view> XMP_NamespaceTable::GetPrefix(std::string_view uri) const {
    const ReadGuard guard(lock_);
    return lookUp(uriToPrefixMap_, uri);
}

std::optional<std::string_view> XMP_NamespaceTable::GetURI(std::string_view prefix) const {
    const ReadGuard guard(lock_);
    return lookUp(prefixToURIMap_, withoutColon(prefix));
}

// Changes clashes_, so the caller must hold the write lock.
std::string XMP_NamespaceTable::freePrefixLike(std::string_view stem) {
    const std::string base(stem);
    std::string candidate = base;
    while (candidate == kDeclarationPrefix || prefixToURIMap_.contains(candidate)) {
        candidate = base + '_' + std::to_string(++clashes_[base]) + '_';
    }
    return candidate;
}

XMP_NamespaceTable& registeredNamespaces() {
    // Never deleted, so its texts stay valid even while static objects are destroyed at exit.
    static auto& table = *new XMP_NamespaceTable;
    return table;
}

}  // namespace qf::xmp
