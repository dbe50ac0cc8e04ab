// What joined neighbours say on their main flows: gossip, participation, and whether they still need each other.

#include "rtmfp/group/group.h"
#include "rtmfp/group/main_messages.h"

namespace qf::rtmfp {
namespace {

constexpr size_t kMostAddresses = 8;
constexpr Seconds kKeepaliveInterval = 90;
/// A new neighbour is not pruned before its gossip has had an effect.
constexpr Seconds kProbation = 45;

void addWhileThereIsRoom(AddressSet& set, const std::vector<Sockaddr>& addresses) {
    for (const Sockaddr& address : addresses) {
        if (set.size() < kMostAddresses) set.insert(address);
    }
}

std::vector<Sockaddr> listOf(const AddressSet& addresses) {
    return {addresses.begin(), addresses.end()};
}

std::optional<Sockaddr> asObserved(std::optional<Sockaddr> address) {
    if (!address || address->family() == AddressFamily::none) return std::nullopt;
    address->setOrigin(AddressOrigin::observed);
    return address;
}

void learnMember(Group& group, const MembershipMessage::Record& record) {
    Heard* member = record.age <= group.memberLifetime() ? group.findMember(record.epd, true) : nullptr;
    if (!member) return;
    // A second is added at each hop, so that a rumour cannot keep itself alive.
    member->touch(group.nowInSeconds() - record.age - 1);

    AddressSet addresses;
    addWhileThereIsRoom(addresses, record.addresses);
    if (!addresses.empty()) member->setAddresses(addresses, true);
}

}  // namespace

void Neighbor::onMainMessage(Bytes message) {
    if (!joinSent_ || !checkJoined()) return;
    if (Heard* member = group_->findMember(epd_, true)) member->touch(group_->nowInSeconds());

    ByteReader in(message);
    switch (const auto type = readMessageType<MainMessage>(in)) {
        case MainMessage::membership: return onMembership(MembershipMessage::parse(in.rest()));
        case MainMessage::pruneCheck: return onPruneCheck();
        case MainMessage::notParticipating:
        case MainMessage::participating:
            peerParticipating_ = type == MainMessage::participating;
            return group_->updateRange();
        default: return;
    }
}

std::optional<Sockaddr> Neighbor::observedAddress() const {
    return asObserved(mainSend_->copyPeerAddress());
}

void Neighbor::sendMembership(bool replyWanted) {
    if (!joined_ || closing_) return;
    MembershipMessage message{.wantsReply = replyWanted,
                              .overConnected = group_->isOverConnected(),
                              .reportedAddress = observedAddress(),
                              .senderAddresses = listOf(group_->ownAddresses())};
    for (const Ref<Heard>& member : group_->selectMembers(peerID_, false)) {
        const auto age = static_cast<uint32_t>(group_->nowInSeconds() - member->heard);
        message.records.push_back({member->epd, age, listOf(member->addresses)});
    }
    mainSend_->write(message.encode());
}

void Neighbor::onMembership(const MembershipMessage& message) {
    peerOverConnected_ = message.overConnected;
    if (message.reportedAddress) reportedAddress_ = asObserved(message.reportedAddress);
    if (message.extent == MembershipMessage::Extent::partOfHeader) return;

    learnPeerAddresses(message.senderAddresses);
    for (const MembershipMessage::Record& record : message.records) learnMember(*group_, record);
    if (message.extent != MembershipMessage::Extent::whole) return;

    if (message.wantsReply) sendMembership(false);
    group_->countQuickConnect();
}

void Neighbor::learnPeerAddresses(const std::optional<std::vector<Sockaddr>>& advertised) {
    AddressSet addresses;
    if (const auto observed = observedAddress()) addresses.insert(*observed);
    if (advertised) addWhileThereIsRoom(addresses, *advertised);
    if (Heard* member = group_->findMember(epd_, true)) member->setAddresses(addresses, advertised.has_value());
}

void Neighbor::keepalive() {
    if (!joined_ || closing_ || group_->nowInSeconds() - lastKeepalive_ < kKeepaliveInterval) return;
    mainSend_->write(makeMessage(MainMessage::pruneCheck));
    lastKeepalive_ = group_->nowInSeconds();
}

bool Neighbor::isPastProbation() const {
    return joined_ && group_->nowInSeconds() - joinedAt_ >= kProbation;
}

void Neighbor::onPruneCheck() {
    if (!isPastProbation()) return;
    const Heard* member = group_->findMember(epd_, false);
    if (!member || !group_->selectMembers(group_->manager().ownPeerID(), true).contains(member)) close();
}

void Neighbor::pruneIfDue() {
    if (isPastProbation()) close();
}

}  // namespace qf::rtmfp
