#pragma once

#include <deque>
#include <memory>

#include "rtmfp/core/adapters.h"
#include "rtmfp/core/handshake_chunks.h"
#include "rtmfp/core/interface.h"
#include "rtmfp/core/no_session.h"
#include "rtmfp/core/session_table.h"

namespace qf::rtmfp {

enum class ForwardedHelloMode { ignore, answer, redirect };

/// One RTMFP endpoint (RFC 7016). It and all its sessions and flows live on one thread and take no locks.
///
/// Destroying it aborts its sessions, which tells the API adapter of each open flow. Flows that the user still holds
/// are closed by then; closing and dropping them is all that is left to do.
class Instance final {
public:
    struct Settings {
        /// Copied into each new session.
        SessionLimits sessionDefaults;
        ForwardedHelloMode forwardedHelloMode = ForwardedHelloMode::answer;
        bool followRedirects = true;
    };

    /// How many sessions have had time-critical traffic a moment ago.
    struct TimeCriticalSessions {
        uint32_t sending = 0;
        uint32_t receiving = 0;
    };

    /// Without random bytes for its secrets the instance refuses every flow and handshake.
    Instance(IPlatformAdapter& platform, IAPIAdapter& api, ICryptoAdapter& crypto, IMetadataAdapter& metadata);
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance();

    // For the user. No flow is made while shutting down, or with more than 512 bytes of metadata.

    /// A flow to whoever answers first at one of the addresses.
    Ref<SendFlow> openFlow(std::span<const Sockaddr> addresses, std::string_view metadata, uint32_t bufferCapacity,
                           Priority priority, void* userState);
    /// A flow to that endpoint. Unless a session to it exists, `SendFlow::open` must supply addresses.
    Ref<SendFlow> openFlowToEPD(Bytes epd, std::string_view metadata, Priority priority, void* userState);
    /// A flow in the session of `incoming`. Only `SendFlow::setReturnFlowAssociation` ties the two together.
    Ref<SendFlow> openReturnFlow(const RecvFlow& incoming, std::string_view metadata, uint32_t bufferCapacity,
                                 Priority priority, void* userState);

    /// Closes every session. The platform adapter hears when the last has ended.
    void shutdown(CloseReason reason);
    bool isShuttingDown() const { return shuttingDown_; }

    /// Without one, group flows are rejected.
    void setGroupManager(Ref<IGroupManager> manager) { groupManager_ = std::move(manager); }
    IGroupManager* groupManager() const { return groupManager_.get(); }

    Settings settings;

    // For the platform adapter.

    InterfaceID addInterface(PlatformInterfaceID platformID);
    /// False when the datagram was dropped unread.
    bool onReceivePacket(Bytes datagram, const Sockaddr& source, InterfaceID interface);
    SendResult onInterfaceWritable(InterfaceID interface);
    /// Runs what `postWork` queued, in order, until nothing is left.
    void doWork();
    /// When to call `fireDueTimers`, unless `IPlatformAdapter::onTimersChanged` comes first.
    Duration howLongToSleep() { return timers_.howLongToSleep(); }
    void fireDueTimers() { timers_.wakeUp(); }

    // For sessions, flows and the group layer.

    IAPIAdapter& apiAdapter() const { return api_; }
    ICryptoAdapter& cryptoAdapter() const { return crypto_; }
    IMetadataAdapter& metadataAdapter() const { return metadata_; }
    Time getCurrentTime() const { return platform_.getCurrentTime(); }
    /// Since the instance was made.
    uint32_t secondsCounter() const { return secondsCounter_; }

    /// Runs `work` later on this thread, or never if the instance is destroyed first.
    void postWork(std::function<void()> work);
    /// Period 0 fires once. The instance cancels all its timers when it is destroyed.
    Ref<Timer> scheduleCallbackTimer(Duration delay, int32_t period, Timer::Callback callback) {
        return timers_.scheduleCallbackTimer(delay, period, std::move(callback));
    }
    /// A timer for `owner` to keep, which holds the owner only during the call.
    template <class Owner>
    ScopedTimer scheduleMethod(Owner* owner, void (Owner::*method)(Time now), Duration delay, int32_t period = 0) {
        return scheduleCallbackTimer(delay, period, [=](Timer&, Time now) { (Ref<Owner>(owner).get()->*method)(now); });
    }

    SessionTable& sessions() { return sessions_; }
    TimeCriticalSessions& timeCriticalSessions() { return timeCriticalSessions_; }
    /// Null while shutting down.
    Session* newSession();
    void checkShutdownComplete();

    void removeOpeningFlow(const SendFlow& flow);
    /// Lets the flows that look for a session settle on `session`, or on `other`, which is open to the same peer.
    void offerSessionToFlows(Session& session, Session* other);
    void withdrawSessionFromFlows(Session& session);

    std::vector<InterfaceID> interfaceIDs() const;
    /// Gives the session turns at sending until it has nothing left. False for an unknown interface.
    bool enqueueTransmit(ISession& session, Priority priority, InterfaceID interface);
    void queueChunk(NoSessionItem item) { startupHandler_->queueChunk(std::move(item)); }
    /// Only for use within `ISession::onInterfaceWritable`.
    PacketBuilder& packetBuilder() { return packetBuilder_; }
    void sendPacket(Bytes plain, const CryptoKey& key, SessionID farSessionID, const Path& destination);

    // The responder's side of the handshake. False ends the packet.

    bool onIHello(const IHello& hello, const Path& source);
    bool onForwardedIHello(const ForwardedIHello& forwarded);
    bool onIIKeying(Bytes payload, const Path& source);
    /// The hash of `bytes` followed by the instance's secret.
    Data hashWithSecret(Data bytes) const;

private:
    /// Tells the platform when a timer comes before the wake-up that it was promised.
    class InstanceTimerList final : public TimerList {
    public:
        explicit InstanceTimerList(IPlatformAdapter& platform) : platform_(platform) {}

        Time getCurrentTime() override { return platform_.getCurrentTime(); }
        Duration howLongToSleep();
        void wakeUp();

    private:
        void onTimersChanged() override;

        IPlatformAdapter& platform_;
        std::optional<Time> promisedWakeTime_;
    };

    Interface* interfaceForID(InterfaceID id);
    void onIdleCheckTimer(Timer& timer, Time now);

    Ref<SendFlow> makeFlow(std::optional<Data> epd, std::string_view metadata, uint32_t bufferCapacity,
                           Priority priority, void* userState);
    Ref<SendFlow> startOpening(Ref<SendFlow> flow, std::span<const Sockaddr> addresses);
    bool setFlowMetadata(SendFlow& flow, std::string_view text);

    Data makeCookie(const Sockaddr& address, uint32_t age) const;
    bool isOwnCookie(Bytes cookie) const;
    bool checkCookie(const IIKeying& keying, const Path& source);
    void sendRHello(Bytes tag, const Path& destination);
    void sendRedirect(Bytes tag, const Path& destination);
    std::optional<Keying> makeResponderKey(Bytes payload, const IIKeying& keying, const Certificate& certificate);
    void admitInitiator(Bytes payload, const Certificate& certificate, const Path& source);

    IPlatformAdapter& platform_;
    IAPIAdapter& api_;
    ICryptoAdapter& crypto_;
    IMetadataAdapter& metadata_;

    InstanceTimerList timers_;
    std::deque<std::function<void()>> work_;
    bool workRequested_ = false;

    List<std::unique_ptr<Interface>> interfaces_;
    SessionTable sessions_;
    Ref<NoSession> startupHandler_;
    std::vector<Ref<SendFlow>> openingFlows_;
    Ref<IGroupManager> groupManager_;
    TimeCriticalSessions timeCriticalSessions_;

    std::array<uint8_t, 64> cookieSecret_{};
    /// Ends every cookie, so that a stale one is still known as this instance's.
    std::array<uint8_t, 32> cookieTail_{};
    uint32_t secondsCounter_ = 0;
    Time lastTransmitTime_;
    bool datagramGotRHello_ = false;
    bool shuttingDown_ = false;
    bool shutdownReported_ = false;

    PacketBuilder packetBuilder_;
    std::array<uint8_t, kLongestDatagram> receiveBuffer_{};
    std::array<uint8_t, kLongestDatagram> sendBuffer_{};
};

}  // namespace qf::rtmfp
