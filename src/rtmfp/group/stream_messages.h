// A multicast stream's descriptor and its fragments, as they travel.

#pragma once

#include "rtmfp/core/adapters.h"

namespace qf::rtmfp {

/// What the source of a stream lays down for every member.
struct StreamDescriptor {
    /// Nothing for a malformed descriptor, one without exactly one ID, and metadata that `adapter` cannot decode.
    static std::optional<StreamDescriptor> parse(Bytes message, IMetadataAdapter& adapter);
    /// Appends every option but the metadata to the bytes present.
    void buildDescriptor(Data& out) const;

    Data streamID;
    std::optional<std::string> metadata;
    /// How long a missing fragment is waited for.
    Duration giveUpWindow = 8000;
    /// How long the stream may go without a new fragment.
    Duration idleLimit = 120'000;
    Duration haveMapInterval = 100;
    /// Carried along; it means nothing here.
    uint32_t option7 = 2500;
    /// A new fragment is pushed to one neighbour more than this, or with 0 to none.
    uint32_t pushFanOut = 0;
    /// Every neighbour gets a have map in each interval, instead of one in turn.
    bool haveMapToAll = false;
};

namespace fragment_flag {
constexpr uint8_t kEndOfStream = 0x01;
/// Stands in for a fragment whose bytes will never come.
constexpr uint8_t kNoData = 0x02;
constexpr uint8_t kCountPresent = 0x10;
constexpr uint8_t kFirstOfMessage = 0x20;
}  // namespace fragment_flag

/// The message of a multicast data flow. It does not own its bytes, of which there may be none.
struct FragmentMessage {
    static std::optional<FragmentMessage> parse(Bytes message);
    Data encode() const;

    uint8_t flags = 0;
    uint64_t sequenceNumber = 0;
    /// How many more fragments its message has.
    uint32_t following = 0;
    Bytes bytes;
};

}  // namespace qf::rtmfp
