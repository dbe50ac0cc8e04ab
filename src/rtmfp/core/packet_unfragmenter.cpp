/*
 * Collects the fragments of split packets until a packet can be joined and handed back as plain
 * bytes. A fragment finds its buffer through an index keyed by packet ID, interface and source
 * address, while a list keeps the buffers ordered by their latest fragment, so that expiry can
 * work from the front. List and index must change together.
 */
#include "rtmfp/core/packet_unfragmenter.h"

namespace qf::rtmfp {
namespace {

constexpr uint8_t kMoreFragments = 0x80;
constexpr uint32_t kMostFragments = 128;
constexpr size_t kLongestPacket = 8000;
constexpr Duration kLongestAssembly = 60'000;
constexpr Duration kLongestPause = 1000;

}  // namespace

std::optional<PacketFragment> PacketFragment::parse(Bytes payload) {
    ByteReader in(payload);
    const auto flags = in.byte();
    const auto packetID = parseVLU64(in);
    const auto number = parseVLU32(in);
    if (!flags || !packetID || !number) return std::nullopt;
    return PacketFragment{!(*flags & kMoreFragments), *packetID, *number, in.rest()};
}

Data PacketFragment::encode() const {
    Data payload{isLast ? uint8_t{0} : kMoreFragments};
    appendVLU(payload, packetID);
    appendVLU(payload, number);
    appendBytes(payload, bytes);
    return payload;
}

bool PacketUnfragmenter::FragmentedPacketBuffer::isStale(Time now) const {
    return now - firstFragmentTime >= kLongestAssembly || now - lastFragmentTime >= kLongestPause;
}

bool PacketUnfragmenter::FragmentedPacketBuffer::addFragment(const PacketFragment& fragment, Time now) {
    lastFragmentTime = now;
    if (fragment.number >= kMostFragments) return false;
    if (fragments.contains(fragment.number)) return true;
    // Once the last fragment is known, a second last one or a number beyond the highest
    // contradicts it, and the caller drops the whole packet.
    if (lastSeen && (fragment.isLast || fragment.number > fragments.rbegin()->first)) return false;

    fragments.emplace(fragment.number, toData(fragment.bytes));
    lastSeen = lastSeen || fragment.isLast;
    length += fragment.bytes.size();
    return length <= kLongestPacket;
}

std::optional<Data> PacketUnfragmenter::addFragment(const PacketFragment& fragment, const ReceivedPacket& carrier,
                                                    Time now) {
    expireStale(now);

    const FragmentedPacketID id{fragment.packetID, carrier.source.interface, carrier.source.address};
    if (!buffersByID_.contains(id)) {
        if (buffers_.size() >= limit_) return std::nullopt;
        buffersByID_[id] = buffers_.insert(buffers_.end(), {id, carrier.mode(), now, now});
    }

    const auto buffer = buffersByID_[id];
    // `expireStale` stops at the first live buffer, so one that is past 60 seconds in total but
    // had a recent fragment can remain, and is caught here.
    if (buffer->isStale(now) || buffer->mode != carrier.mode() || !buffer->addFragment(fragment, now)) {
        discard(buffer);
        return std::nullopt;
    }
    // Moving the buffer to the back keeps the list in order; a splice leaves the iterator in the
    // index valid.
    buffers_.splice(buffers_.end(), buffers_, buffer);
    if (!buffer->isComplete()) return std::nullopt;

    Data packet;
    for (const auto& [number, bytes] : buffer->fragments) appendBytes(packet, bytes);
    discard(buffer);
    return packet;
}

void PacketUnfragmenter::expireStale(Time now) {
    while (!buffers_.empty() && buffers_.front().isStale(now)) discard(buffers_.begin());
}

void PacketUnfragmenter::discard(Buffers::iterator buffer) {
    // The index goes first, because its key is read from the list node that the next line
    // destroys.
    buffersByID_.erase(buffer->id);
    buffers_.erase(buffer);
}

}  // namespace qf::rtmfp
