/*
 * Runs groups on the simulated network and plays the part of the application that listens to them.
 * A Member ties a host, a manager and a group together, stores what the listener calls bring,
 * notes each call as an event, and answers as its public switches say. A Crowd owns members and
 * advances simulated time until a condition holds. Streams need publish before sendMessage or
 * endStream, because accepting the descriptor is what sets the stream they write to.
 */
#include "support/rtmfp/group_member.h"

#include "base/digest.h"
#include "rtmfp/util/sha256.h"

namespace qf::rtmfp {

void GroupAccess::serve(Group& group, RequestID requestID, Bytes object) {
    // Taking the request out of the table means that a second answer to the same ID does nothing.
    const auto request = group.pendingRequests_.removeObject(requestID);
    if (!request || (*request)->neighbor->isClosing()) return;
    Neighbor& neighbor = *(*request)->neighbor;
    Data message = makeMessage(SwarmMessage::data, (*request)->index);
    appendBytes(message, object);
    neighbor.controlSend_->write(std::move(message));
    // The wait for the listener is over, so ask to be called when the flow can take more.
    neighbor.awaitingListener_ = false;
    neighbor.controlSend_->notifyWhenWritable();
}

void GroupAccess::addHave(Group& group, uint64_t index) {
    group.have_.addIndex(index);
    for (const Ref<Neighbor>& neighbor : group.ring()) neighbor->sendHaveUpdate(index, index, false);
}

namespace sim {

Data LongHashCrypto::hash(Bytes bytes) {
    return toData(sha256(bytes));
}

Data LongHashCrypto::hmac(Bytes key, Bytes bytes) {
    Hmac mac(DigestAlgorithm::sha256, key);
    mac.update(bytes);
    return toData(mac.finish().bytes());
}

Data contentFor(uint64_t number, size_t length) {
    Data content(length);
    // The number and length alone decide the bytes, so a test can work out what should arrive. The
    // seed has 32 bits, so numbers 2^32 apart give equal content.
    JunkyRandomSource(static_cast<uint32_t>(number + 1)).getRandomBytes(content);
    return content;
}

Member::Member(Network& network, const std::string& identity, GroupSettings settings,
               GroupManager::Settings managerSettings)
    : name(identity), crypto(identity, network), host(network, {.crypto = &crypto}) {
    instance().settings.sessionDefaults = {20'000, 60'000, 20'000, 40'000};
    managerSettings.seed = static_cast<uint32_t>(network.random());
    manager = GroupManager::attach(instance(), managerSettings);
    // Replaces any group ID from the caller, so that all members meet in one group.
    settings.groupID = toData(asBytes(kGroupID));
    group = Group::create(*manager, *this, nullptr, std::move(settings));
}

// Matches by prefix: "message 1" also counts "message 10+1", while "message 1+" does not.
size_t Member::count(std::string_view event) const {
    return std::count_if(events.begin(), events.end(), [=](const std::string& e) { return e.starts_with(event); });
}

Heard& Member::learnOf(std::string_view identity, const Sockaddr& address) {
    // The result is used at once, so the lookup has to give a record even for an identity not
    // heard of before.
    Heard& record = *group->findMember(asBytes(identity), true);
    record.setAddresses({address}, true);
    return record;
}

void Member::connectTo(const Member& other) {
    group->connectTo(learnOf(other.name, other.host.address()).epd);
}

void Member::runChokePassEvery(int32_t period) {
    instance().scheduleCallbackTimer(0, period, [this](Timer&, Time) { manager->runChokePass(); });
}

void Member::publish(const StreamDescriptor& descriptor) {
    Data bytes = makeMessage(MulticastMessage::descriptor);
    descriptor.buildDescriptor(bytes);
    group->recvCastForDescriptor(bytes);
}

// With pieces of 100, a message of 250 bytes goes out as 100, 100 and 50, with following at 2, 1
// and 0; only the first piece carries the flag. An empty message sends nothing, and fragmentLength
// must not be zero.
void Member::sendMessage(Bytes message, size_t fragmentLength) {
    uint8_t flags = fragment_flag::kFirstOfMessage;
    for (ByteReader rest(message); !rest.atEnd(); flags = 0) {
        const Bytes piece = *rest.take(std::min(rest.remaining(), fragmentLength));
        const auto following = static_cast<uint32_t>((rest.remaining() + fragmentLength - 1) / fragmentLength);
        stream->onFragment(nullptr, {flags, nextSequenceNumber_++, following, piece});
    }
}

void Member::endStream() {
    // The end takes a sequence number of its own and carries no bytes.
    stream->onFragment(nullptr, {fragment_flag::kEndOfStream, nextSequenceNumber_++});
}

void Member::note(const std::string& event) {
    // Stored before the callback runs, so onEvent can already count this event.
    events.push_back(event);
    if (onEvent) onEvent(event);
}

void Member::onNeighborConnected(Group&, void*, const UINT256&, const Certificate& certificate) {
    note("connected " + std::string(asText(certificate)));
}

void Member::onNeighborDisconnected(Group&, void*, const UINT256&, const Certificate& certificate) {
    note("disconnected " + std::string(asText(certificate)));
}

void Member::onMessage(Group&, void*, const UINT256&, uint32_t, Bytes message) {
    note("direct " + std::string(asText(message)));
}

bool Member::shouldRequestIndex(Group&, void*, uint64_t index) {
    indicesAskedFor.push_back(index);
    note("asking");
    return approvesRequest(index);
}

void Member::onIndexRequested(Group& asked, void*, uint64_t index, RequestID requestID) {
    requests.push_back(requestID);
    if (servesObjects) {
        // The work runs after this call has returned, and the extra reference keeps the group
        // alive until then.
        instance().postWork(
            [=, held = Ref<Group>(&asked)] { GroupAccess::serve(*held, requestID, contentFor(index, kObjectLength)); });
    }
    note("requested " + std::to_string(index));
}

bool Member::onIndexData(Group& receiver, void*, uint64_t index, Bytes object) {
    if (acceptsObjects) {
        // An object that comes twice keeps its first bytes. Only an accepted object is offered to
        // the neighbours.
        objects.emplace(index, toData(object));
        GroupAccess::addHave(receiver, index);
    }
    note("object");
    return acceptsObjects;
}

void Member::onNewRecvCast(Group& receiver, void*, RecvCast& cast) {
    stream = Ref<RecvCast>(&cast);
    cast.user = {.delivering = true, .openToNeighbors = true};
    for (const Ref<Neighbor>& neighbor : receiver.ring()) cast.neighborFor(*neighbor, true);
    note("stream");
}

void Member::onStreamData(MulticastStream&, void*, Bytes message, uint64_t first, uint64_t fragmentCount) {
    streamMessages.push_back(toData(message));
    // For a message of three fragments that starts at number 4, the event is "message 4+3".
    note("message " + std::to_string(first) + "+" + std::to_string(fragmentCount));
}

bool Member::onPosting(Group&, void*, Bytes message) {
    postings.emplace_back(asText(message));
    note("posting");
    return forwardsPostings;
}

Crowd::Crowd(Network& network, size_t count, const GroupSettings& settings) : network_(network) {
    while (members.size() < count) add(settings);
}

Member& Crowd::make(const GroupSettings& settings) {
    // made_ only grows, so a name is not used again even if members are removed. Each member sits
    // behind its own pointer, because its group was given its address as the listener and the
    // vector may move its elements.
    return *members.emplace_back(std::make_unique<Member>(network_, "m" + std::to_string(made_++), settings));
}

Member& Crowd::add(const GroupSettings& settings) {
    Member& member = make(settings);
    if (members.size() > 1) member.connectTo(*members.front());
    return member;
}

Member& Crowd::addToChain(GroupSettings settings) {
    settings.pinnedOnly = true;
    Member& member = make(settings);
    if (members.size() == 1) return member;
    Member& previous = *members[members.size() - 2];
    // Both ends pin each other before connecting, because a pinnedOnly member seeks no other
    // neighbours.
    previous.learnOf(member.name, member.host.address()).pinned = true;
    member.learnOf(previous.name, previous.host.address()).pinned = true;
    member.connectTo(previous);
    return member;
}

bool Crowd::isRingWhole() const {
    std::map<UINT256, const Member*> byID;
    for (const auto& member : members) byID[member->peerID()] = member.get();
    // Starting from the highest ID closes the circle: with IDs 10, 20 and 30 the pairs are 30-10,
    // 10-20 and 20-30. A ring's back must be the member just below and its front the one just
    // above. The crowd must not be empty, and a lone member with an empty ring does not count as
    // whole.
    const Member* previous = byID.rbegin()->second;
    for (const auto& [peerID, member] : byID) {
        const auto& own = member->group->ring();
        const auto& theirs = previous->group->ring();
        if (own.empty() || theirs.empty()) return false;
        if (own.back()->peerID() != previous->peerID() || theirs.front()->peerID() != peerID) return false;
        previous = member;
    }
    return true;
}

bool Crowd::all(const std::function<bool(const Member&)>& condition) const {
    return std::all_of(begin(), end(), [&](const auto& member) { return condition(*member); });
}

bool Crowd::runUntil(const std::function<bool()>& condition, Duration limit) {
    // The condition gets a last try once the deadline has passed: with a limit of 250 the tries
    // come at 0, 100, 200 and 300.
    for (const uint64_t deadline = network_.elapsed() + limit; !condition(); network_.runFor(100)) {
        if (network_.elapsed() >= deadline) return false;
    }
    return true;
}

bool Crowd::runUntilAll(const std::function<bool(const Member&)>& condition, Duration limit) {
    return runUntil([&] { return all(condition); }, limit);
}

bool Crowd::settle(Duration limit) {
    return runUntil([this] { return isRingWhole(); }, limit);
}

}  // namespace sim
}  // namespace qf::rtmfp
