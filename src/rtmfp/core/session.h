#pragma once

#include <deque>

#include "rtmfp/core/congestion.h"
#include "rtmfp/core/handshake_chunks.h"
#include "rtmfp/core/isession.h"
#include "rtmfp/core/round_trip.h"

namespace qf::rtmfp {

struct SendData;
struct UserData;

/// The association with one peer, and the owner of its flows. The instance holds it until it has ended; flows hold it
/// after that, but it then does nothing more.
class Session final : public ISession {
public:
    enum class State {
        fresh,
        /// Sending hellos.
        opening,
        /// A responder has answered; waiting for its key.
        keying,
        open,
        /// Ended without ever being open.
        failed,
        /// Repeating the Close Request.
        closing,
        /// Lingering, to answer a repeated Close Request.
        closedByPeer,
        closed,
    };

    explicit Session(Instance& instance);
    ~Session() override;

    State state() const { return state_; }
    bool isOpen() const { return state_ == State::open; }
    void setSessionID(SessionID id) { sessionID_ = id; }

    /// What is known of the peer stays known after the session has closed.
    const Sockaddr& peerAddress() const { return peer_.address; }
    const std::optional<Data>& epd() const { return epd_; }
    const std::optional<Certificate>& farCertificate() const { return farCertificate_; }
    const CryptoKey* key() const { return key_.get(); }
    const RoundTrip& roundTrip() const { return roundTrip_; }
    Time lastActivity() const { return lastActivity_; }
    bool awaitsAnswer() const { return unansweredSince_.has_value(); }

    void setNoProgressLimit(Duration limit) { limits_.noProgressLimit = limit; }
    void setCloseLinger(Duration linger) { limits_.closeLinger = linger; }
    /// These two also move a timer that is running.
    void setNoFlowsLimit(Duration limit);
    void setKeepaliveInterval(Duration interval);

    /// Once closing has begun, only an abort has any effect.
    void close(CloseReason reason);
    /// Pings until the peer answers or the no-progress limit is reached.
    void sendKeepalive();
    void queueControlChunk(ChunkType type, Data payload = {});

    // The handshake. False ends the packet.

    bool startOpening(std::optional<Data> epd);
    void addCandidateAddress(const Sockaddr& address, Duration firstDelay);
    bool hasCandidateAddress(const Sockaddr& address) const { return helloTimers_.contains(address); }
    bool hasFarCertificate(const Certificate& certificate) const;
    bool certificateMatchesEPD(Bytes epd) const;
    bool onRHello(const RHello& hello, const Path& source);
    bool onRedirect(const Redirect& redirect, const Sockaddr& source);
    /// Opens a fresh session as responder.
    void acceptIIKeying(const IIKeying& keying, Certificate certificate, Keying ownKeying, const Path& source);
    /// If this is the keying that opened the session, its answer was lost and goes out again.
    bool answerRepeatedIIKeying(const IIKeying& keying, const Certificate& certificate);
    /// Whether this end has only just won a simultaneous open, so that the loser's keying may still be on its way.
    bool mayStillGetRivalKeying() const;
    /// Passes on a hello that is meant for the peer.
    void forwardIHello(const ForwardedIHello& forwarded);

    // For flows.

    /// Counts the flows that keep the session from closing for want of any.
    void flowAdded();
    void flowRemoved();
    /// Gives the flow its ID.
    Node addSendFlow(SendFlow& flow);
    void removeSendFlow(Node flowID);
    void removeRecvFlow(uint64_t flowID);

    /// Gives the flow turns at filling packets until it has nothing to send.
    void scheduleFlow(SendFlow& flow);
    void scheduleAck(RecvFlow& flow);
    /// The next acknowledgement is not to be delayed.
    void acknowledgeNow() { ackNow_ = true; }
    /// Counts the fragment as in flight, in the packet that is being built.
    void addOutstanding(SendData& fragment);
    void removeOutstanding(SendData& fragment);
    void markTimeCriticalSent(Time now) { timeCriticalSent_.mark(now); }
    void armRetransmitTimer();
    /// A rejection is answered by data, not by an acknowledgement.
    void onExceptionReportAnswered();

    void prepareHeaderFlags(PacketBuilder& packet, bool countsAsActivity);
    SendResult onInterfaceWritable(InterfaceID interface, Priority priority) override;
    const CryptoKey& getCryptoKey() const override;
    void onChunks(const ReceivedPacket& packet) override;
    void onUndecodablePacket(Bytes datagram) override;

private:
    struct Reception;

    // session.cpp: the open session and its end.
    void onOpened();
    void startNoFlowsTimer();
    void onNoFlowsTimer(Time now);
    void onKeepaliveTimer(Time now);
    State stateAfterClose(CloseReason reason) const;
    void closeFlows();
    void onCloseRequestTimer(Time now);
    void onCloseFinalTimer(Time now);
    void leaveIndexes();
    void detach();

    // session_address.cpp: following a peer to a new address.
    void setPeerAddress(const Sockaddr& address);
    void setInterface(InterfaceID interface);
    Data makeAddressProbe(uint32_t second, const Sockaddr& address) const;
    void sendAddressProbe(const Path& path);
    void checkAddressProbe(Bytes reply, const Path& source);
    void notifyFlows();

    // session_handshake.cpp
    ScopedTimer repeatStartupChunk(ChunkType type, Data payload, const Path& destination, Duration firstDelay);
    void onOpenTimeout(Time now);
    void adoptResponder(const Data& cookie, const Certificate& certificate, const Path& source);
    void identifyResponder();
    void startIIKeyingRetries();
    bool onRHelloCookieChange(Bytes payload);
    bool onRIKeying(Bytes payload);
    bool checkRIKeying(Bytes payload, const RIKeying& keying);
    void completeOpening(Bytes payload);
    void endHandshake();
    void sendRIKeying();
    bool onForwardedIHello(Bytes payload);

    // session_receive.cpp: one handler for each chunk. False ends the packet.
    bool onStartupChunk(const Chunk& chunk, const ReceivedPacket& packet);
    bool onSessionChunk(const Chunk& chunk, Reception& reception);
    bool onCloseChunk(ChunkType type, const Path& source);
    bool onPingReply(Bytes payload, const Path& source);
    bool onUserData(const Chunk& chunk, Reception& reception);
    Ref<RecvFlow> openRecvFlow(const UserData& data);
    bool onBufferProbe(Bytes payload);
    bool onAckChunk(const Chunk& chunk, Reception& reception);
    bool onFlowExceptionReport(Bytes payload);
    Ref<SendFlow> sendFlowForID(uint64_t flowID) const;
    Ref<RecvFlow> recvFlowForID(uint64_t flowID) const;

    // session_transmit.cpp: filling packets, acknowledging, and recovering from loss.
    bool mayPutDataInFlight() const { return outstanding_.sum() < congestionWindow_.size() || lossSeen_; }
    void requestTransmit(Priority priority);
    void requestTransmitAll();
    bool writeFlowData(PacketBuilder& packet, Priority priority);
    void writeAcks(PacketBuilder& packet);
    void requestAck();
    void onAckTimer(Time now);
    void onUserDataPacket();
    void noteTimeCriticalFlags(const ReceivedPacket& packet, Time now);
    Temper temper() const;
    void onAcksProcessed(uint64_t highestTransmission, uint32_t inFlightBefore);
    void onRetransmitTimer(Time now);

    State state_ = State::fresh;
    bool isInitiator_ = false;
    SessionID sessionID_ = kNoSessionID;
    SessionID farSessionID_ = kNoSessionID;
    Path peer_;
    SessionLimits limits_;

    std::optional<Data> epd_;
    /// The responder matched the EPD, but is filed under another.
    bool epdReplaceable_ = false;
    std::optional<Certificate> farCertificate_;
    Ref<CryptoKey> key_;
    bool keyEstablished_ = false;
    Data ownComponent_;
    Data peerComponent_;

    Time openedAt_ = 0;
    Data tag_;
    Data cookie_;
    bool cookieChangeAllowed_ = true;
    /// One for each candidate address.
    std::map<Sockaddr, ScopedTimer> helloTimers_;
    ScopedTimer keyingTimer_;
    ScopedTimer openTimer_;
    /// Datagrams that overtook the responder's key.
    std::deque<Data> keptPackets_;

    uint32_t flowCount_ = 0;
    List<Ref<SendFlow>> sendFlows_;
    std::map<uint64_t, Ref<RecvFlow>> recvFlows_;
    std::array<std::deque<Ref<SendFlow>>, kPriorityCount> readyFlows_;

    std::map<uint64_t, Ref<RecvFlow>> flowsToAcknowledge_;
    bool ackNow_ = false;
    bool userDataSinceAck_ = false;
    Time lastAckTime_ = 0;
    ScopedTimer ackTimer_;

    /// In the order of sending. The fragments belong to the flows' queues.
    SumList<SendData*> outstanding_;
    uint64_t transmissionCounter_ = 1;
    uint32_t dataPacketsSinceAck_ = 0;
    /// Lets one packet go out beyond the window.
    bool lossSeen_ = false;
    RoundTrip roundTrip_;
    CongestionWindow congestionWindow_;
    Time retransmitDeadline_ = 0;
    ScopedTimer retransmitTimer_;
    std::optional<Time> unansweredSince_;
    bool pingOutstanding_ = false;

    TimeCriticalWindow timeCriticalSent_;
    TimeCriticalWindow timeCriticalReceived_;
    /// When the peer last said that it receives time-critical data from someone else.
    std::optional<Time> lastTCRReceived_;

    Time lastActivity_;
    uint32_t lastProbeSecond_ = 0;
    uint32_t lastAcceptedProbe_ = 0;
    ScopedTimer noFlowsTimer_;
    ScopedTimer keepaliveTimer_;
    ScopedTimer closeRequestTimer_;
    ScopedTimer closeFinalTimer_;
};

}  // namespace qf::rtmfp
