#pragma once

#include <map>
#include <set>

#include "rtmfp/core/flow.h"
#include "rtmfp/core/send_data.h"
#include "rtmfp/util/index_set.h"

namespace qf::rtmfp {

/// The sending end of a flow, made by `Instance`. It first looks for a session, then carries messages until either end
/// closes it. The engine holds it for as long as it is open or has something to finish.
class SendFlow final : public Flow {
public:
    SendFlow(Instance& instance, void* userState, std::optional<Data> epd, uint32_t bufferCapacity, Priority priority);
    ~SendFlow() override;

    bool isOpen() const override { return open_; }
    /// What was written is still delivered.
    void close() override;
    void notifyUser() override;

    /// Adds addresses to try while the flow has no session. Their first hello waits for `firstDelay`.
    void open(std::span<const Sockaddr> addresses, Duration firstDelay);

    /// Options can be added only before the first write.
    bool addOption(uint64_t type, Bytes value);
    /// Tells the peer that this flow answers its flow `incoming`, which must be of the same session.
    bool setReturnFlowAssociation(const RecvFlow& incoming);

    /// Queues a message, even beyond the buffer capacity. Null unless both the flow and its session are open.
    Ref<WriteReceipt> write(Data message, WriteDeadlines deadlines = {});
    Ref<WriteReceipt> write(Bytes message, WriteDeadlines deadlines = {}) { return write(toData(message), deadlines); }
    bool isWritable() const;
    /// Asks for `IAPIAdapter::onSendFlowWritable`, which never comes during this call.
    void notifyWhenWritable();

    Priority priority() const { return priority_; }
    uint32_t bufferLimit() const { return bufferLimit_; }
    /// Written and not yet acknowledged.
    uint64_t bufferedBytes() const { return bufferedBytes_; }

    // For the instance.

    /// From now on the user hears when the flow is closed. False when it already is.
    bool markAnnounced() { return announced_ = open_; }
    void bindToSession(Session& session);
    /// Settles on `session`, or on `other` to the same peer, if that is the peer which the flow is looking for.
    void considerSession(Session& session, Session* other);
    /// Fails the flow when that was its last hope.
    void removeCandidateSession(Session& session);
    void fail();

    // For the session.

    enum class Transmitted { nothing, noRoom, data };

    struct Acknowledgement {
        ChunkType type;
        uint32_t bufferBytes;
        uint64_t cumulative;
        /// The ranges or the bitmap.
        Bytes rest;
    };

    /// Whether the flow is in the session's ready list. Gives the former value.
    bool setReady(bool ready) { return std::exchange(ready_, ready); }
    /// Writes as many fragments as fit. Never calls the user.
    Transmitted transmit(PacketBuilder& packet, Time now);
    /// False when it acknowledges what was never written. Raises `highestTransmission` to that of what is new in it.
    bool onAck(const Acknowledgement& ack, uint64_t& highestTransmission);
    void onLoss(SendData& fragment);
    void onException(uint64_t code);
    void onSessionClosed();

private:
    using Queue = std::map<uint64_t, SendData>;

    double sendWeight() const override;

    // send_flow.cpp: life and notices.
    bool hasWritten() const { return nextSequenceNumber_ > 1; }
    void closeAndNotify(uint64_t code);
    void sendFinalMark();
    void leaveSession();
    void onLingerTimer(Time now);
    void postWritableNotice();
    void runWritableNotices();
    void abandonQueue();
    void settle(WriteReceipt& receipt);
    void reportResults();

    // send_flow_opening.cpp
    bool isOpening() const { return open_ && !session_; }
    bool isCandidate(const Session& session) const;
    bool namesPeerOf(const Session& session) const;
    bool tryAddress(const Sockaddr& address, Duration firstDelay);
    bool tryEPD(std::span<const Sockaddr> addresses, Duration firstDelay);
    Session* newOpeningSession();
    void addCandidateSession(Session& session);
    void dropCandidateSessions(const Session* except);
    void stopOpening();

    // send_flow_data.cpp: the queue.
    void enqueue(const Ref<WriteReceipt>& receipt, Bytes bytes, uint8_t flags, Time now);
    Queue::iterator dequeue(Queue::iterator entry);
    Duration oldestUnsentAge() const;
    void scheduleTransmit();
    bool abandonIfExpired(SendData& fragment, Time now);
    SendData* skipLeadingAbandoned(Time now);
    bool writeFragment(PacketBuilder& packet, SendData& fragment, std::optional<uint64_t> previous, Time now);
    void takeOutOfFlight(SendData& fragment);
    void acknowledgeRange(uint64_t start, uint64_t end, uint64_t& highestTransmission);
    bool needsBufferProbe() const;
    void onBufferProbeTimer(Time now);

    const std::optional<Data> epd_;
    const uint32_t bufferLimit_;
    const Priority priority_;
    /// `kNoNode` while the flow is not in a session's list.
    Node flowID_ = kNoNode;
    /// Sent with the data until the peer first acknowledges some.
    Data options_;

    std::set<Sockaddr> candidateAddresses_;
    std::vector<Ref<Session>> candidateSessions_;

    /// By sequence number: all that the peer has not acknowledged.
    Queue queue_;
    /// Those of the queue that are not in flight.
    IndexSet waiting_;
    uint64_t bufferedBytes_ = 0;
    uint64_t nextSequenceNumber_ = 1;
    uint64_t highestSent_ = 0;
    uint64_t forwardSequenceNumber_ = 0;
    /// Their results are reported once the queue is at rest.
    std::vector<Ref<WriteReceipt>> settled_;

    uint32_t peerBuffer_ = 65536;
    uint32_t bytesInFlight_ = 0;
    Duration probeInterval_ = 0;
    ScopedTimer probeTimer_;
    /// Keeps the ID of a finished flow from being reused while the peer still knows it.
    ScopedTimer lingerTimer_;

    bool open_ = true;
    bool announced_ = false;
    bool rejected_ = false;
    bool ready_ = false;
    bool noticesWanted_ = false;
    bool noticePosted_ = false;
};

}  // namespace qf::rtmfp
