#pragma once

#include "rtmfp/group/neighbor.h"

namespace qf::rtmfp {

/// A message to the whole group, from its first mention until it is forgotten.
class GroupPosting final : public Object {
public:
    /// An ID is a hash of the message, cut to this length.
    static constexpr size_t kIDLength = 8;
    static constexpr Duration kFetchLimit = 120'000;
    static constexpr Duration kLifetime = 300'000;

    GroupPosting(Data postingID, Time now) : id(std::move(postingID)), created(now) {}

    bool isKnown() const { return message.has_value(); }
    bool needsFetch(Time now) const { return !isKnown() && !fetchingFrom && now - created < kFetchLimit; }
    bool isHeldBy(Neighbor& neighbor) const { return holders.contains(Ref<Neighbor>(&neighbor)); }

    /// Keeps the first message it is given.
    void setMessage(Bytes bytes) {
        if (!message) message = toData(bytes);
    }

    /// Makes the current attempt time out at the next chance, but not during this call.
    void hurryFetchTimeout(Time now) {
        if (fetchTimer.isRunning()) fetchTimer->setNextFireTime(now);
    }

    void endFetch() {
        fetchTimer.cancel();
        if (const Ref<Neighbor> source = std::move(fetchingFrom)) source->forgetFetch(*this);
    }

    const Data id;
    const Time created;
    std::optional<Data> message;
    std::set<Ref<Neighbor>> holders;

    /// From entering the fetch queue until no holder is left to ask.
    bool queued = false;
    Ref<Neighbor> fetchingFrom;
    ScopedTimer fetchTimer;
};

}  // namespace qf::rtmfp
