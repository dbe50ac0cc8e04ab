// A send flow's life, and what it tells its user.

#include "rtmfp/core/send_flow.h"

#include "rtmfp/core/instance.h"
#include "rtmfp/core/recv_flow.h"
#include "rtmfp/core/session.h"

namespace qf::rtmfp {
namespace {

/// Leaves room for data in the packets that carry the options.
constexpr size_t kLongestOptionList = 1024;
/// A flow whose data has waited this long to be sent takes no more.
constexpr Duration kStallLimit = 240'000;

}  // namespace

SendFlow::SendFlow(Instance& instance, void* userState, std::optional<Data> epd, uint32_t bufferCapacity,
                   Priority priority)
    : Flow(instance, userState), epd_(std::move(epd)), bufferLimit_(bufferCapacity), priority_(priority) {}

SendFlow::~SendFlow() = default;

// A flow with data queued but no recent delivery weighs nothing; one with an empty queue keeps its
// full weight.
double SendFlow::sendWeight() const {
    return !queue_.empty() && !hasDeliveredRecently() ? 0.0 : 1.0;
}

bool SendFlow::addOption(uint64_t type, Bytes value) {
    // Works on a copy, so a refused option leaves the list as it was. Options are fixed from the
    // first write on.
    Data options = options_;
    appendOption(options, type, value);
    if (hasWritten() || options.size() > kLongestOptionList) return false;
    options_ = std::move(options);
    return true;
}

bool SendFlow::setReturnFlowAssociation(const RecvFlow& incoming) {
    return hasOpenSession() && session_ == incoming.session() &&
           addOption(flow_option::kReturnAssociation, EncodedVLU(incoming.flowID()).bytes());
}

bool SendFlow::isWritable() const {
    return open_ && hasOpenSession() && bufferedBytes_ < bufferLimit_ && oldestUnsentAge() < kStallLimit;
}

void SendFlow::notifyWhenWritable() {
    noticesWanted_ = true;
    postWritableNotice();
}

void SendFlow::postWritableNotice() {
    if (!noticesWanted_ || noticePosted_ || !isWritable()) return;
    noticePosted_ = true;
    instance_.postWork([self = Ref<SendFlow>(this)] { self->runWritableNotices(); });
}

// The callback's answer decides whether it is called again. `noticePosted_` stays set throughout,
// so a notice asked for inside the callback posts no second run.
void SendFlow::runWritableNotices() {
    while (noticesWanted_ && isWritable()) noticesWanted_ = apiAdapter().onSendFlowWritable(*this, userState());
    noticePosted_ = false;
}

void SendFlow::notifyUser() {
    if (open_) apiAdapter().onSendFlowNotify(*this, userState());
}

void SendFlow::close() {
    if (!std::exchange(open_, false)) return;
    // Keeps the flow alive to the end of the call, even if the session lets go of it.
    const Ref<SendFlow> self(this);
    if (!session_) return stopOpening();
    // A session that is closing settles its flows itself.
    if (!session_->isOpen()) return;
    // After a write the peer has to learn where the flow ends, so it stays in the session; one
    // that never wrote can leave at once.
    if (hasWritten()) return sendFinalMark();
    leaveSession();
    session_->flowRemoved();
}

void SendFlow::closeAndNotify(uint64_t code) {
    if (!open_) return;
    close();
    if (announced_) apiAdapter().onSendFlowClosed(*this, userState(), code);
}

void SendFlow::sendFinalMark() {
    const auto last = queue_.find(nextSequenceNumber_ - 1);
    // The mark rides on the last fragment if that is still unsent. Otherwise an empty fragment
    // carries it, flagged abandoned so that it is not delivered as a message.
    if (last != queue_.end() && !last->second.wasSent()) {
        last->second.flags |= data_flag::kFinal;
    } else {
        const auto receipt = makeRef<WriteReceipt>(Data(), WriteDeadlines());
        enqueue(receipt, {}, data_flag::kFinal | data_flag::kAbandoned, instance_.getCurrentTime());
    }
    scheduleTransmit();
}

void SendFlow::leaveSession() {
    probeTimer_.cancel();
    lingerTimer_.cancel();
    session_->removeSendFlow(std::exchange(flowID_, kNoNode));
}

void SendFlow::onLingerTimer(Time) {
    leaveSession();
}

void SendFlow::fail() {
    const Ref<SendFlow> self(this);
    closeAndNotify(0);
}

void SendFlow::onException(uint64_t code) {
    // The peer may repeat its report, so only the first one counts.
    if (std::exchange(rejected_, true)) return;
    closeAndNotify(code);
    // Comes after the close, so a final mark queued there is abandoned as well, and the user hears
    // of the close before the results.
    abandonQueue();
    // The peer's buffer no longer holds back the final mark.
    scheduleTransmit();
    reportResults();
}

void SendFlow::onSessionClosed() {
    leaveSession();
    closeAndNotify(0);
    // Fragments still queued must be abandoned and settled before they are dequeued, so that their
    // messages are reported as not delivered.
    abandonQueue();
    while (!queue_.empty()) dequeue(queue_.begin());
    reportResults();
}

void SendFlow::abandonQueue() {
    for (auto& [sequenceNumber, fragment] : queue_) {
        fragment.receipt->abandon();
        settle(*fragment.receipt);
    }
}

void SendFlow::settle(WriteReceipt& receipt) {
    // When the queue is abandoned, a message comes here once for each queued fragment;
    // `resultReported_` keeps it to one result.
    if (receipt.isPending() || !receipt.wantsResult_ || std::exchange(receipt.resultReported_, true)) return;
    settled_.emplace_back(&receipt);
}

void SendFlow::reportResults() {
    // The list is swapped out first, so a result settled during a callback waits for the next
    // round instead of disturbing this loop.
    for (const Ref<WriteReceipt>& receipt : std::exchange(settled_, {})) {
        apiAdapter().onWriteResult(*this, userState(), *receipt, receipt->isDelivered());
    }
}

}  // namespace qf::rtmfp
