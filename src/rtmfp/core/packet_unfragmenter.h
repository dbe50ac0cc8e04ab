#pragma once

#include <list>
#include <map>

#include "rtmfp/core/packet.h"

namespace qf::rtmfp {

/// The payload of a Packet Fragment chunk.
struct PacketFragment {
    static std::optional<PacketFragment> parse(Bytes payload);
    Data encode() const;

    bool isLast = false;
    uint64_t packetID = 0;
    uint32_t number = 0;
    Bytes bytes;
};

/// Puts one session's fragmented packets together again. What exceeds its limits, or stays incomplete, is dropped.
class PacketUnfragmenter {
public:
    /// `limit` packets can be incomplete at once.
    explicit PacketUnfragmenter(size_t limit) : limit_(limit) {}

    /// Gives the plain packet that this fragment completes.
    std::optional<Data> addFragment(const PacketFragment& fragment, const ReceivedPacket& carrier, Time now);

private:
    struct FragmentedPacketID {
        auto operator<=>(const FragmentedPacketID&) const = default;

        uint64_t packetID;
        InterfaceID interface;
        Sockaddr source;
    };

    struct FragmentedPacketBuffer {
        bool isStale(Time now) const;
        /// False when the fragment spoils the packet.
        bool addFragment(const PacketFragment& fragment, Time now);
        bool isComplete() const { return lastSeen && fragments.size() == fragments.rbegin()->first + 1; }

        FragmentedPacketID id;
        PacketMode mode;
        Time firstFragmentTime;
        Time lastFragmentTime;
        std::map<uint32_t, Data> fragments;
        size_t length = 0;
        bool lastSeen = false;
    };

    using Buffers = std::list<FragmentedPacketBuffer>;

    void expireStale(Time now);
    void discard(Buffers::iterator buffer);

    size_t limit_;
    /// The one that has waited longest for a fragment comes first.
    Buffers buffers_;
    std::map<FragmentedPacketID, Buffers::iterator> buffersByID_;
};

}  // namespace qf::rtmfp
