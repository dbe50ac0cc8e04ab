#pragma once

#include <algorithm>

#include "rtmfp/group/stream_messages.h"

namespace qf::rtmfp {

class MulticastNeighbor;

/// One fragment of a stream, from the time when it is first heard of. The stream takes a neighbour out of every record
/// before it lets go of it.
struct MulticastData {
    MulticastData(uint64_t number, Time now) : sequenceNumber(number), arrival(now) {}

    bool isHeld() const { return bytes.has_value(); }
    bool hasFlag(uint8_t flag) const { return (flags & flag) != 0; }
    FragmentMessage message() const { return {flags, sequenceNumber, following, *bytes}; }

    /// False when it was one already.
    bool addHolder(const MulticastNeighbor& neighbor) {
        if (std::find(holders.begin(), holders.end(), &neighbor) != holders.end()) return false;
        holders.push_back(&neighbor);
        return true;
    }

    /// Keeps the first content that it is given; false for any later.
    bool store(const MulticastNeighbor* from, const FragmentMessage& content) {
        if (from && from == pending) endRequest();
        if (isHeld()) return false;
        flags = content.flags;
        following = content.following;
        bytes = toData(content.bytes);
        return true;
    }

    void endRequest() {
        pending = nullptr;
        requestTimer.cancel();
    }

    const uint64_t sequenceNumber;
    /// Of the first word of it, with or without its bytes.
    const Time arrival;

    uint8_t flags = 0;
    uint32_t following = 0;
    /// A fragment that is held may still be empty.
    std::optional<Data> bytes;

    std::vector<const MulticastNeighbor*> holders;
    /// The neighbour that was asked for it and has not answered.
    const MulticastNeighbor* pending = nullptr;
    ScopedTimer requestTimer;
    /// Nobody could be asked. That is final.
    bool noSource = false;
};

}  // namespace qf::rtmfp
