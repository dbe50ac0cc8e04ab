#pragma once

#include "xmp/core/meta.h"

namespace qf::xmp {

constexpr OptionBits kXMP_IterJustChildren = 0x100;   ///< Only what lies directly below the start.
constexpr OptionBits kXMP_IterJustLeafNodes = 0x200;  ///< No schemas, and no nodes that have children.
constexpr OptionBits kXMP_IterJustLeafName = 0x400;   ///< The last step of each path, with that step's namespace.
constexpr OptionBits kXMP_IterOmitQualifiers = 0x1000;

constexpr OptionBits kXMP_IterSkipSubtree = 0x1;
constexpr OptionBits kXMP_IterSkipSiblings = 0x2;

/// Walks a tree depth first: a node, its qualifiers, its children. It remembers paths, not nodes, so the object may
/// change between calls; what has gone meanwhile is passed over. Safe from any thread: it takes the object's lock.
class XMPIterator {
public:
    struct Entry {
        std::string schemaNS;
        /// Empty for a schema.
        std::string path;
        std::string value;
        OptionBits options;
    };

    /// Walks the whole tree, or one schema, or one property.
    explicit XMPIterator(Ref<XMPMeta> meta, OptionBits options = 0, std::string_view schemaNS = {},
                         std::string_view propPath = {});

    std::optional<Entry> Next();

    /// Leaves out what lies below the last entry, or that and the entry's later siblings.
    void Skip(OptionBits options);

private:
    struct IterNode {
        OptionBits options;
        /// The URI for a schema.
        std::string fullPath;
        /// Where the last step starts in `fullPath`.
        size_t leafOffset = 0;
        size_t laterSiblings = 0;
    };

    /// The entry that was visited last.
    struct Position {
        /// How much of `pending_` does not lie below it.
        size_t pendingOutside;
        size_t laterSiblings;
    };

    void startAtProperty(std::string_view propPath);
    void addOffspring(const XMP_Node& node, const std::string& path, bool withQualifiers);
    void addSiblings(const NodeList& nodes, const std::string& lead);
    IterNode takePending();
    Entry describe(const IterNode& entry, const XMP_Node& node) const;

    XMPReadWriteLock lock_;
    const Ref<XMPMeta> meta_;
    const OptionBits options_;
    std::string currSchema_;
    /// What remains to be visited, the next entry last.
    std::vector<IterNode> pending_;
    std::optional<Position> current_;
};

}  // namespace qf::xmp
