#pragma once

#include "rtmfp/core/packet.h"

namespace qf::rtmfp {

/// A User Data or Next User Data chunk that has arrived. It points into its packet.
struct UserData {
    /// A Next User Data chunk takes its flow and numbers from `previous`, and is invalid without one.
    static std::optional<UserData> parse(const Chunk& chunk, const std::optional<UserData>& previous);

    bool isFinal() const { return flags & data_flag::kFinal; }
    bool isAbandoned() const { return flags & data_flag::kAbandoned; }

    uint8_t flags = 0;
    uint64_t flowID = 0;
    uint64_t sequenceNumber = 0;
    /// The sender will not send anything up to this number again.
    uint64_t forwardSequenceNumber = 0;
    Bytes bytes;

    std::optional<Bytes> metadata;
    /// The receiver's send flow that this flow answers.
    std::optional<uint64_t> returnAssociation;
    bool hasUnknownMandatoryOption = false;
};

}  // namespace qf::rtmfp
