// A group's life, the coming and going of its neighbours, and its streams.

#include "rtmfp/group/group.h"

#include "rtmfp/core/instance.h"
#include "rtmfp/core/session.h"
#include "rtmfp/group/recv_cast.h"

namespace qf::rtmfp {
namespace {

/// Takes as long wherever the two differ.
bool secretsEqual(Bytes a, Bytes b) {
    if (a.size() != b.size()) return false;
    uint8_t difference = 0;
    for (size_t i = 0; i < a.size(); ++i) difference |= a[i] ^ b[i];
    return difference == 0;
}

}  // namespace

Ref<Group> Group::create(GroupManager& manager, IGroupListener& listener, void* context, GroupSettings settings) {
    auto group = adoptRef(new Group(manager, listener, context, std::move(settings)));
    if (manager.instance().isShuttingDown() || !manager.addGroup(*group)) return nullptr;
    // Only after the manager has accepted the group, so a refused one starts no periodic work.
    group->startUpkeep();
    return group;
}

// `computeRange` reads `manager_`, `settings_` and `ring_`, so these must stay declared before
// `range_`.
Group::Group(GroupManager& manager, IGroupListener& listener, void* context, GroupSettings settings)
    : manager_(&manager),
      listener_(listener),
      context_(context),
      settings_(std::move(settings)),
      range_(computeRange()),
      wanted_(settings_.wanted),
      have_(settings_.have) {
    // An object given as both counts as wanted: having 0 to 9 and wanting 5 to 6 leaves 0 to 4 and
    // 7 to 9.
    have_.removeIndexSet(wanted_);
}

Group::~Group() = default;

void Group::close() {
    // Set before anything else, so calls that come back during the teardown do nothing, and
    // `onNeighborGone` reports no disconnections.
    if (std::exchange(closed_, true)) return;
    // Keeps the group alive to the end, since the manager lets go of it below.
    const Ref<Group> self(this);
    gossipTimer_.cancel();
    memberExpiryTimer_.cancel();

    // `onNeighborGone` and `removeStream` erase from these maps, which a plain loop over them
    // might not survive.
    safeForEach(neighbors_, [](const auto& entry) { entry.second->close(); });
    safeForEach(streams_, [](const auto& entry) { entry.second->finalClose(); });
    dropPostings();
    pendingRequests_.removeAllObjects();
    members_.clear();
    manager_->removeGroup(*this);
}

void Group::closeAndNotify() {
    const Ref<Group> self(this);
    // The flag is set before the call, so a listener that comes back here is not told again.
    if (!std::exchange(closeReported_, true)) listener_.onGroupClosed(*this, context_);
    close();
}

Time Group::now() const {
    return instance().getCurrentTime();
}

Seconds Group::nowInSeconds() const {
    return instance().secondsCounter();
}

Heard* Group::findMember(Bytes epd, bool create) {
    Data key = toData(epd);
    if (const auto entry = members_.find(key); entry != members_.end()) return entry->second.get();

    // No record is made for a closed group, nor for an EPD that gives no peer ID; the result is
    // then null.
    const auto peerID = create && !closed_ ? instance().cryptoAdapter().peerIDFromCertificate(epd) : std::nullopt;
    if (!peerID) return nullptr;
    const auto member = makeRef<Heard>(key, *peerID);
    // A new member counts as heard now, so its lifetime starts here.
    member->heard = nowInSeconds();
    members_.emplace(std::move(key), member);
    return member.get();
}

AddressSet Group::ownAddresses() const {
    AddressSet addresses;
    for (const auto& [epd, neighbor] : neighbors_) {
        if (neighbor->reportedAddress()) addresses.insert(*neighbor->reportedAddress());
    }
    addresses.insert(settings_.ownAddresses.begin(), settings_.ownAddresses.end());
    return addresses;
}

std::optional<Data> Group::joinProof(Bytes nonce) const {
    if (!settings_.authenticationKey) return std::nullopt;
    return instance().cryptoAdapter().hmac(*settings_.authenticationKey, nonce);
}

bool Group::checkJoinProof(const RecvFlow& flow, std::optional<Bytes> proof) const {
    const auto expected = joinProof(flow.getNearNonce());
    // Without a key everyone passes, with or without a proof. With one, a missing proof fails like
    // a wrong one.
    return !expected || (proof && secretsEqual(*proof, *expected));
}

bool Group::connectTo(Bytes epd) {
    const Ref<Neighbor> neighbor = findOrConnectNeighbor(epd, nullptr);
    // `connect` may have failed already, in which case the neighbour still comes back, but
    // closing.
    return neighbor && !neighbor->isClosing();
}

bool Group::admitJoin(RecvFlow& flow, bool addressed) {
    const std::optional<Data>& epd = flow.session()->epd();
    const Ref<Neighbor> neighbor = epd ? findOrConnectNeighbor(*epd, &flow) : nullptr;
    // A join that is not addressed still leads to a connection with its sender, but its flow is
    // not attached and the answer is false.
    return neighbor && addressed && neighbor->attachMainRecvFlow(flow);
}

Ref<Neighbor> Group::findOrConnectNeighbor(Bytes epd, const RecvFlow* incoming) {
    if (const auto entry = neighbors_.find(toData(epd)); entry != neighbors_.end()) return entry->second;

    const auto peerID = closed_ ? std::nullopt : instance().cryptoAdapter().peerIDFromCertificate(epd);
    if (!peerID) return nullptr;
    auto neighbor = makeRef<Neighbor>(*this, toData(epd), *peerID);
    // Entered first, because a failure to connect takes it out again.
    neighbors_.emplace(neighbor->epd(), neighbor);
    neighbor->connect(incoming);
    return neighbor;
}

void Group::onNeighborJoined(Neighbor& neighbor) {
    if (Heard* member = findMember(neighbor.epd(), true)) member->setNeighbor(neighbor, nowInSeconds());
    // Keeps the ring sorted by clockwise distance from the own ID. With own ID 10 and neighbours
    // 20 and 50, a new 30 goes before 50, while a new 5 goes last, because it lies almost a full
    // turn away.
    const auto place = std::find_if(ring_.begin(), ring_.end(), [&](const Ref<Neighbor>& other) {
        return UINT256::ringDistanceNotLess(manager_->ownPeerID(), other->peerID(), neighbor.peerID());
    });
    ring_.emplace(place, &neighbor);

    listener_.onNeighborConnected(*this, context_, neighbor.peerID(), neighbor.certificate());
    // The listener may have closed the neighbour. `onNeighborGone` may then have run already, and
    // entries made below would stay behind.
    if (neighbor.isClosing()) return;

    for (const auto& [streamID, stream] : streams_) {
        if (stream->user.openToNeighbors) stream->neighborFor(neighbor, true);
    }
    fetchRotation_.append(neighbor);
    pushRotation_.append(neighbor);
}

// Also called for neighbours that never joined. The caller must hold a reference, because
// `neighbors_` gives up its own first and `neighbor` is used to the end.
void Group::onNeighborGone(Neighbor& neighbor, bool wasJoined) {
    neighbors_.erase(neighbor.epd());
    if (Heard* member = findMember(neighbor.epd(), false)) {
        member->clearNeighbor(neighbor);
        // Gone without having joined means that the connection failed, which is noted on the
        // member.
        if (!wasJoined) member->noteFailedConnection(nowInSeconds());
    }
    for (const auto& [streamID, stream] : streams_) {
        if (MulticastNeighbor* relay = stream->neighborFor(neighbor, false)) relay->close();
    }
    fetchRotation_.remove(neighbor);
    pushRotation_.remove(neighbor);
    std::erase(ring_, &neighbor);

    if (wasJoined && !closed_) {
        listener_.onNeighborDisconnected(*this, context_, neighbor.peerID(), neighbor.certificate());
    }
    // Comes after the ring has lost the neighbour, so the range grows into the space it leaves.
    updateRange();
}

RingRange Group::computeRange() const {
    const UINT256& own = manager_->ownPeerID();
    if (!isParticipating()) return {own, own};

    const auto participates = [](const Ref<Neighbor>& neighbor) { return neighbor->isPeerParticipating(); };
    const auto successor = std::find_if(ring_.begin(), ring_.end(), participates);
    // Alone, this member covers the whole ring, from the opposite point round to just before it.
    // On a ring of 256 IDs, own ID 10 gives 138 to 137.
    if (successor == ring_.end()) return {own + UINT256::half(), own + UINT256::half() - UINT256::one()};
    const auto predecessor = std::find_if(ring_.rbegin(), ring_.rend(), participates);
    // Differences wrap around, so this also holds across zero. On a ring of 256 IDs, own ID 10
    // with predecessor 250 and successor 50 is 16 and 40 away from them, which gives 2 to 30. A
    // single participating neighbour serves as both.
    return {own - (own - (*predecessor)->peerID()).shiftRight(), own + ((*successor)->peerID() - own).shiftRight()};
}

void Group::updateRange() {
    if (closed_) return;
    const RingRange range = computeRange();
    // The new range is stored before the listener hears of it, so `range` already returns it
    // during the call.
    if (std::exchange(range_, range) != range) listener_.onRangeChanged(*this, context_);
}

void Group::deliverMessage(const UINT256& peerID, Bytes message) {
    listener_.onMessage(*this, context_, peerID, 0, message);
}

IMetadataAdapter& Group::streamMetadataAdapter() const {
    return settings_.streamMetadataAdapter ? *settings_.streamMetadataAdapter : instance().metadataAdapter();
}

Ref<RecvCast> Group::recvCastForDescriptor(Bytes descriptor) {
    Ref<RecvCast> stream = closed_ ? nullptr : RecvCast::parseDescriptor(*this, descriptor);
    if (!stream) return nullptr;
    // When the ID is known, the stream just parsed is dropped and the existing one returned, even
    // if that one is closed.
    const auto [entry, isNew] = streams_.emplace(stream->streamID(), stream);
    if (!isNew) return entry->second;

    listener_.onNewRecvCast(*this, context_, *stream);
    // Starts only after the listener has seen the stream, so it can be set up first.
    stream->start();
    return stream;
}

void Group::removeStream(const MulticastStream& stream) {
    const auto entry = streams_.find(stream.streamID());
    // The pointer is compared as well, so a stream that lost its place to another of the same ID
    // cannot remove that one.
    if (entry != streams_.end() && entry->second.get() == &stream) streams_.erase(entry);
}

}  // namespace qf::rtmfp
