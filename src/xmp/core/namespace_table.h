#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "xmp/core/lock.h"

namespace qf::xmp {

/// Namespace URIs and their prefixes, one to one. Safe from any thread. Nothing is ever removed, so the texts that it
/// hands out last as long as the table. Prefixes are handed out with their colon, and accepted with or without it.
class XMP_NamespaceTable {
public:
    struct Definition {
        std::string_view prefix;
        bool isSuggested;
    };

    /// Registers `uri` unless it is known. When the suggested prefix is taken, dc for instance, it gets dc_1_, dc_2_...
    Definition Define(std::string_view uri, std::string_view suggestedPrefix);

    std::optional<std::string_view> GetPrefix(std::string_view uri) const;
    std::optional<std::string_view> GetURI(std::string_view prefix) const;

private:
    template <class Value>
    using Map = std::map<std::string, Value, std::less<>>;

    std::string freePrefixLike(std::string_view stem);

    mutable XMPReadWriteLock lock_;
    Map<std::string> uriToPrefixMap_;
    /// Keyed without the colon.
    Map<std::string> prefixToURIMap_;
    /// The last number tried for each stem, so that many clashes do not try the same numbers again and again.
    Map<unsigned> clashes_;
};

/// The table that all objects of the process share. `Initialize` enters the standard namespaces.
XMP_NamespaceTable& registeredNamespaces();

}  // namespace qf::xmp
