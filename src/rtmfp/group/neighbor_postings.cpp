// The posting flows: announcements and requests on one pair, whole postings on the other.

#include "rtmfp/group/group.h"

namespace qf::rtmfp {
namespace {

/// How long a request, or beyond one round trip its answer, is worth sending.
constexpr Duration kFetchMessageLifetime = 5000;

}  // namespace

bool Neighbor::ensurePostingControlFlow() {
    if (!postingControlSend_) postingControlSend_ = openReturnFlow(GroupRole::postingControl, kPostingPriority, this);
    return static_cast<bool>(postingControlSend_);
}

bool Neighbor::ensurePostingDataFlow() {
    if (!postingDataSend_) postingDataSend_ = openReturnFlow(GroupRole::postingData, kPostingPriority, this);
    return static_cast<bool>(postingDataSend_);
}

void Neighbor::addToPush(GroupPosting& posting) {
    toPush_.emplace(posting.id, Ref<GroupPosting>(&posting));
}

size_t Neighbor::pushPostings() {
    size_t count = 0;
    Data ids;
    for (const auto& [id, posting] : std::exchange(toPush_, {})) {
        if (!posting->message || posting->isHeldBy(*this)) continue;
        ++count;
        // Announcing and requesting a short posting would cost more than it saves.
        if (posting->message->size() > 2 * id.size()) {
            appendBytes(ids, id);
        } else if (ensurePostingDataFlow()) {
            postingDataSend_->write(*posting->message);
        }
    }
    if (!ids.empty() && ensurePostingControlFlow())
        postingControlSend_->write(makeMessage(PostingMessage::announce, ids));
    return count;
}

bool Neighbor::requestPosting(GroupPosting& posting) {
    if (!ensurePostingControlFlow() ||
        !postingControlSend_->write(makeMessage(PostingMessage::request, posting.id), {kFetchMessageLifetime})) {
        return false;
    }
    posting.fetchingFrom = Ref<Neighbor>(this);
    fetching_.insert(&posting);
    return true;
}

void Neighbor::onPostingData(Bytes message) {
    group_->onPosting(message, this);
}

void Neighbor::onPostingControlMessage(Bytes message) {
    ByteReader in(message);
    switch (readMessageType<PostingMessage>(in)) {
        case PostingMessage::announce: return onAnnounce(in);
        case PostingMessage::request: return onPostingRequest(in.rest());
        case PostingMessage::notAvailable: return onPostingReply(in.rest(), true);
        case PostingMessage::giveUp: return onPostingReply(in.rest(), false);
    }
}

void Neighbor::onAnnounce(ByteReader ids) {
    while (const auto id = ids.take(GroupPosting::kIDLength)) {
        GroupPosting& posting = *group_->findOrCreatePosting(*id, true);
        posting.holders.emplace(this);
        if (posting.needsFetch(group_->now()) && !posting.queued) group_->queueFetch(posting);
    }
}

void Neighbor::onPostingRequest(Bytes id) {
    const GroupPosting* posting = group_->findOrCreatePosting(id, false);
    if (posting && posting->message && ensurePostingDataFlow()) {
        postingDataSend_->write(*posting->message, {latency() + kFetchMessageLifetime});
    } else if (ensurePostingControlFlow()) {
        postingControlSend_->write(makeMessage(PostingMessage::notAvailable, id));
    }
}

void Neighbor::onPostingReply(Bytes id, bool notAvailable) {
    GroupPosting* posting = group_->findOrCreatePosting(id, false);
    if (!posting) return;
    if (notAvailable) posting->holders.erase(Ref<Neighbor>(this));
    if (posting->fetchingFrom == this) posting->hurryFetchTimeout(group_->now());
}

void Neighbor::closePostings() {
    dropFlow(postingControlSend_);
    dropFlow(postingControlRecv_);
    dropFlow(postingDataSend_);
    dropFlow(postingDataRecv_);
    for (GroupPosting* posting : fetching_) posting->hurryFetchTimeout(group_->now());
    toPush_.clear();
}

}  // namespace qf::rtmfp
