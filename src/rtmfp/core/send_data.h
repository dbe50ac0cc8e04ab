// What a send flow keeps of its messages until the peer has them.

#pragma once

#include <algorithm>

#include "rtmfp/core/packet.h"

namespace qf::rtmfp {

/// After how long a message is abandoned.
struct WriteDeadlines {
    static constexpr Duration kNone = 0xfffffffe;

    Duration afterQueueing = kNone;
    Duration afterFirstTransmission = kNone;
};

/// The fate of one written message.
class WriteReceipt final : public Object {
public:
    WriteReceipt(Data message, WriteDeadlines deadlines) : message_(std::move(message)), deadlines_(deadlines) {}

    bool isPending() const { return fragmentsOutstanding_ > 0 && !abandoned_; }
    bool isDelivered() const { return fragmentsOutstanding_ == 0 && !abandoned_; }
    bool isAbandoned() const { return abandoned_; }

    /// Sends no more of the message. It still arrives if all of it is already on its way.
    void abandon() { abandoned_ = true; }
    const WriteDeadlines& deadlines() const { return deadlines_; }
    void setDeadlines(WriteDeadlines deadlines) { deadlines_ = deadlines; }

    /// Asks for `IAPIAdapter::onWriteResult`.
    void setReportResult() { wantsResult_ = true; }
    Object* userObject() const { return userObject_.get(); }
    void setUserObject(Ref<Object> object) { userObject_ = std::move(object); }

private:
    friend class SendFlow;

    /// The fragments point into it; freed with the last of them.
    Data message_;
    WriteDeadlines deadlines_;
    Ref<Object> userObject_;
    size_t fragmentsOutstanding_ = 0;
    bool abandoned_ = false;
    bool wantsResult_ = false;
    bool resultReported_ = false;
};

/// One fragment of a message.
struct SendData {
    bool wasSent() const { return transmissionNumber != 0; }
    bool isOutstanding() const { return outstandingNode != kNoNode; }
    /// What it takes of the congestion window.
    uint32_t outstandingSize() const { return std::max<uint32_t>(chunkLength + 32, 64); }

    bool isExpired(Time now) const {
        const WriteDeadlines& deadlines = receipt->deadlines();
        return receipt->isAbandoned() || now - timeQueued > deadlines.afterQueueing ||
               (wasSent() && now - timeFirstSent > deadlines.afterFirstTransmission);
    }

    SendFlow* flow = nullptr;
    Ref<WriteReceipt> receipt;
    Bytes bytes;
    uint64_t sequenceNumber = 0;
    uint8_t flags = 0;
    Time timeQueued = 0;
    Time timeFirstSent = 0;

    // Of its latest transmission.
    uint64_t transmissionNumber = 0;
    Node outstandingNode = kNoNode;
    uint32_t chunkLength = 0;
    /// What it takes of the peer's buffer: nothing when it went out as abandoned.
    uint32_t bytesSent = 0;
    uint32_t lossCount = 0;
};

}  // namespace qf::rtmfp
