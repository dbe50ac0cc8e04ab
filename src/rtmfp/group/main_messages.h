// The two structured messages of a main flow. What is parsed points into the message.

#pragma once

#include "rtmfp/util/sockaddr.h"

namespace qf::rtmfp {

/// The first message of every main flow.
struct JoinMessage {
    static std::optional<JoinMessage> parse(Bytes message);
    Data encode() const;

    Bytes groupID;
    /// The HMAC of the receiver's session nonce under the group's key.
    std::optional<Bytes> proof;
    /// The EPD of the member that the sender means to reach.
    std::optional<Bytes> addressee;
};

/// Gossip: what the sender knows of itself, and of members that may interest the receiver.
struct MembershipMessage {
    struct Record {
        Bytes epd;
        /// Seconds since the sender heard of the member.
        uint32_t age = 0;
        /// IPv6 link-local addresses are neither written nor read.
        std::vector<Sockaddr> addresses;
    };

    /// How far the message was well formed; what came before the fault is kept.
    enum class Extent { partOfHeader, header, whole };

    /// `payload` follows the type byte.
    static MembershipMessage parse(Bytes payload);
    Data encode() const;

    bool wantsReply = false;
    bool overConnected = false;
    /// The receiver's address as the sender sees it.
    std::optional<Sockaddr> reportedAddress;
    std::optional<std::vector<Sockaddr>> senderAddresses;
    std::vector<Record> records;
    Extent extent = Extent::whole;
};

}  // namespace qf::rtmfp
