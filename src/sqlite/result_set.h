#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "base/ref.h"

namespace qf::sqlite {

/// A set of ids that Lua objects of any universe and virtual tables share. Safe on any thread.
class ResultSet : public RefCounted<ResultSet> {
public:
    /// Strictly ascending.
    using Ids = std::vector<uint32_t>;

    explicit ResultSet(Ids ids = {});

    /// The ids as they are now; a later `copyFrom` does not touch them.
    std::shared_ptr<const Ids> ids() const;

    void copyFrom(const ResultSet& other);

    Ref<ResultSet> unionWith(const ResultSet& other) const;
    Ref<ResultSet> intersectionWith(const ResultSet& other) const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Ids> ids_;
};

}  // namespace qf::sqlite
