// A send flow's queue: cutting messages into fragments, sending them, and what acknowledgements and losses do to them.

#include "rtmfp/core/instance.h"
#include "rtmfp/core/send_flow.h"
#include "rtmfp/core/session.h"

namespace qf::rtmfp {
namespace {

/// Fits into an empty packet whatever the numbers in front of it.
constexpr size_t kLongestFragment = 1164;
constexpr Duration kLinger = 130'000;
constexpr Duration kFirstProbeInterval = 1000;
constexpr Duration kLongestProbeInterval = 60'000;
constexpr double kProbeBackOffFactor = 1.414;

/// Visits the ranges that an acknowledgement lists beyond its cumulative number, as far as they are complete.
void forEachAcknowledgedRange(const SendFlow::Acknowledgement& ack, auto&& visit) {
    ByteReader in(ack.rest);
    if (ack.type == ChunkType::ackBitmap) {
        for (uint64_t first = ack.cumulative + 2; const auto bits = in.byte(); first += 8) {
            for (unsigned bit = 0; bit < 8; ++bit) {
                if (*bits >> bit & 1) visit(first + bit, first + bit);
            }
        }
        return;
    }
    for (uint64_t end = ack.cumulative;;) {
        const auto holesMinusOne = parseVLU64(in);
        const auto receivedMinusOne = parseVLU64(in);
        if (!holesMinusOne || !receivedMinusOne) return;
        const uint64_t start = saturatingAdd(saturatingAdd(end, *holesMinusOne), 2);
        end = saturatingAdd(start, *receivedMinusOne);
        visit(start, end);
    }
}

}  // namespace

Ref<WriteReceipt> SendFlow::write(Data message, WriteDeadlines deadlines) {
    if (!open_ || !hasOpenSession()) return nullptr;
    const size_t fragmentLength = kLongestFragment - (options_.empty() ? 0 : options_.size() + 1);
    const Time now = instance_.getCurrentTime();

    auto receipt = makeRef<WriteReceipt>(std::move(message), deadlines);
    ByteReader rest(receipt->message_);
    uint8_t position = 0;
    do {
        const Bytes piece = *rest.take(std::min(rest.remaining(), fragmentLength));
        enqueue(receipt, piece, position | (rest.atEnd() ? 0 : data_flag::kNotLast), now);
        position = data_flag::kNotFirst;
    } while (!rest.atEnd());

    scheduleTransmit();
    return receipt;
}

void SendFlow::enqueue(const Ref<WriteReceipt>& receipt, Bytes bytes, uint8_t flags, Time now) {
    const uint64_t number = nextSequenceNumber_++;
    queue_.emplace_hint(queue_.end(), number, SendData{this, receipt, bytes, number, flags, now});
    waiting_.addIndex(number);
    bufferedBytes_ += bytes.size();
    ++receipt->fragmentsOutstanding_;
}

SendFlow::Queue::iterator SendFlow::dequeue(Queue::iterator entry) {
    SendData& fragment = entry->second;
    if (fragment.isOutstanding()) {
        takeOutOfFlight(fragment);
    } else {
        waiting_.removeIndex(fragment.sequenceNumber);
    }
    bufferedBytes_ -= fragment.bytes.size();

    WriteReceipt& receipt = *fragment.receipt;
    if (--receipt.fragmentsOutstanding_ == 0) receipt.message_ = Data();
    settle(receipt);
    return queue_.erase(entry);
}

void SendFlow::takeOutOfFlight(SendData& fragment) {
    session_->removeOutstanding(fragment);
    bytesInFlight_ -= fragment.bytesSent;
}

Duration SendFlow::oldestUnsentAge() const {
    const auto oldest = queue_.upper_bound(highestSent_);
    return oldest == queue_.end() ? 0 : instance_.getCurrentTime() - oldest->second.timeQueued;
}

void SendFlow::scheduleTransmit() {
    // With a buffer of 0 no acknowledgement is on its way, and the flow needs its turn to start probing.
    const bool awaitsBufferSpace = bytesInFlight_ >= peerBuffer_ && peerBuffer_ != 0 && !rejected_;
    if (!awaitsBufferSpace && flowID_ != kNoNode) session_->scheduleFlow(*this);
}

SendFlow::Transmitted SendFlow::transmit(PacketBuilder& packet, Time now) {
    if (bytesInFlight_ >= peerBuffer_ && !rejected_) {
        if (needsBufferProbe() && !probeTimer_.isRunning()) {
            probeInterval_ = 0;
            probeTimer_ = instance_.scheduleMethod(this, &SendFlow::onBufferProbeTimer, 0);
        }
        return Transmitted::nothing;
    }

    SendData* lastSkipped = skipLeadingAbandoned(now);
    std::optional<uint64_t> previous;
    bool full = false;
    for (auto number = waiting_.firstIndexFrom(lastSkipped ? lastSkipped->sequenceNumber + 1 : 0); number && !full;
         number = waiting_.firstIndexFrom(*number + 1)) {
        SendData& fragment = queue_.find(*number)->second;
        abandonIfExpired(fragment, now);
        full = !writeFragment(packet, fragment, previous, now);
        if (!full) previous = number;
    }
    if (!settled_.empty()) instance_.postWork([self = Ref<SendFlow>(this)] { self->reportResults(); });

    if (previous) return Transmitted::data;
    if (full) return Transmitted::noRoom;
    if (!lastSkipped) return Transmitted::nothing;
    // No other chunk has told the peer the new forward sequence number.
    return writeFragment(packet, *lastSkipped, std::nullopt, now) ? Transmitted::data : Transmitted::noRoom;
}

bool SendFlow::abandonIfExpired(SendData& fragment, Time now) {
    if (!fragment.isExpired(now)) return false;
    fragment.receipt->abandon();
    settle(*fragment.receipt);
    if (!(fragment.flags & data_flag::kAbandoned)) recordTransfer(0, 0, 1, now);
    fragment.flags |= data_flag::kAbandoned;
    return true;
}

/// Moves the forward sequence number over the abandoned fragments at the head of the queue, and keeps only the last of
/// them. It never passes one that is in flight, whose loss could then no longer be told from its delivery.
SendData* SendFlow::skipLeadingAbandoned(Time now) {
    SendData* last = nullptr;
    for (auto entry = queue_.begin(); entry != queue_.end(); ++entry) {
        if (entry->second.isOutstanding() || !abandonIfExpired(entry->second, now)) break;
        if (last) dequeue(queue_.begin());
        last = &entry->second;
        forwardSequenceNumber_ = last->sequenceNumber;
    }
    return last;
}

/// `previous` is the number of the fragment that the flow last wrote into this packet.
bool SendFlow::writeFragment(PacketBuilder& packet, SendData& fragment, std::optional<uint64_t> previous, Time now) {
    const uint64_t number = fragment.sequenceNumber;
    const bool continues = previous == number - 1;
    const bool withOptions = !previous && !options_.empty();
    const Bytes bytes = fragment.flags & data_flag::kAbandoned ? Bytes() : fragment.bytes;

    const bool fits = packet.startChunk(continues ? ChunkType::nextUserData : ChunkType::userData) &&
                      packet.appendChunkByte(fragment.flags | (withOptions ? data_flag::kOptions : 0)) &&
                      (continues || (packet.appendChunkVLU(flowID_) && packet.appendChunkVLU(number) &&
                                     packet.appendChunkVLU(number - forwardSequenceNumber_))) &&
                      (!withOptions || (packet.appendChunkBytes(options_) && packet.appendChunkVLU(0))) &&
                      packet.appendChunkBytes(bytes);
    if (!fits) {
        packet.dropCurrentChunk();
        return false;
    }

    if (!fragment.wasSent()) fragment.timeFirstSent = now;
    fragment.chunkLength = static_cast<uint32_t>(packet.currentChunkLength());
    fragment.bytesSent = static_cast<uint32_t>(bytes.size());
    session_->addOutstanding(fragment);
    bytesInFlight_ += fragment.bytesSent;
    waiting_.removeIndex(number);
    highestSent_ = std::max(highestSent_, number);

    if (priority_ >= kTimeCriticalPriority) {
        packet.addFlags(packet_flag::kTimeCritical);
        session_->markTimeCriticalSent(now);
    }
    return true;
}

bool SendFlow::onAck(const Acknowledgement& ack, uint64_t& highestTransmission) {
    if (ack.cumulative >= nextSequenceNumber_) return false;
    options_.clear();
    peerBuffer_ = ack.bufferBytes;
    if (peerBuffer_ != 0) probeTimer_.cancel();
    forwardSequenceNumber_ = std::max(forwardSequenceNumber_, ack.cumulative);

    const uint32_t inFlightBefore = bytesInFlight_;
    const size_t queuedBefore = queue_.size();
    acknowledgeRange(0, ack.cumulative, highestTransmission);
    forEachAcknowledgedRange(ack,
                             [&](uint64_t start, uint64_t end) { acknowledgeRange(start, end, highestTransmission); });
    recordTransfer(inFlightBefore - bytesInFlight_, queuedBefore - queue_.size(), 0, instance_.getCurrentTime());

    if (!open_ && queue_.empty() && !lingerTimer_.isRunning()) {
        lingerTimer_ = instance_.scheduleMethod(this, &SendFlow::onLingerTimer, kLinger);
        session_->flowRemoved();
    }
    postWritableNotice();
    scheduleTransmit();
    reportResults();
    return true;
}

void SendFlow::acknowledgeRange(uint64_t start, uint64_t end, uint64_t& highestTransmission) {
    for (auto entry = queue_.lower_bound(start); entry != queue_.end() && entry->first <= end; entry = dequeue(entry)) {
        highestTransmission = std::max(highestTransmission, entry->second.transmissionNumber);
    }
}

void SendFlow::onLoss(SendData& fragment) {
    takeOutOfFlight(fragment);
    waiting_.addIndex(fragment.sequenceNumber);
    scheduleTransmit();
}

bool SendFlow::needsBufferProbe() const {
    return peerBuffer_ == 0 && flowID_ != kNoNode && !lingerTimer_.isRunning() && !rejected_;
}

void SendFlow::onBufferProbeTimer(Time now) {
    if (!needsBufferProbe()) return;
    session_->queueControlChunk(ChunkType::bufferProbe, toData(EncodedVLU(flowID_).bytes()));

    const auto longer = std::min(static_cast<Duration>(probeInterval_ * kProbeBackOffFactor), kLongestProbeInterval);
    probeInterval_ = std::max({longer, kFirstProbeInterval, session_->roundTrip().rto()});
    probeTimer_->setNextFireTime(now + probeInterval_);
}

}  // namespace qf::rtmfp
