#pragma once

#include "xmp/core/meta.h"

namespace qf::xmp {

enum class PartChange : int8_t { unknown = -1, unchanged = 0, changed = 1 };

/// Answers questions about a document's xmpMM:History, and keeps it short. The parts of a document are named by paths
/// such as /metadata or /content/visual; "/" is all of it. Safe from any thread: it takes the object's lock.
class XMPDocOps {
public:
    using Parts = std::span<const std::string_view>;

    /// Binds a document. Every other call needs one.
    void OpenXMP(Ref<XMPMeta> document);

    /// Whether any of the parts has changed since the save that made `prevInstanceID`.
    PartChange HasPartChanged(std::string_view prevInstanceID, Parts parts) const;

    /// The instance in which any of the parts last changed, if the history tells.
    std::optional<std::string> GetPartChangeID(Parts parts) const;

    /// Of consecutive saves that changed the same parts, keeps the first and the last. It looks at the latest run; and,
    /// the first time for each document, at all of a history that has grown long.
    void CompactHistory();

private:
    XMPMeta& document() const;

    /// Taken before the document's.
    mutable XMPReadWriteLock lock_;
    Ref<XMPMeta> document_;
    bool compactedBefore_ = false;
};

}  // namespace qf::xmp
