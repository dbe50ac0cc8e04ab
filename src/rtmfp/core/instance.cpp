// The instance's life, its timers and deferred work, and the road of datagrams in and out.

#include "rtmfp/core/instance.h"

#include "rtmfp/core/send_flow.h"
#include "rtmfp/core/session.h"

namespace qf::rtmfp {
namespace {

constexpr Duration kSecond = 1000;
constexpr Duration kIdleInterval = 3'600'000;
constexpr Duration kIdleCheckPeriod = 5000;

}  // namespace

Duration Instance::InstanceTimerList::howLongToSleep() {
    // The promise is kept so that onTimersChanged can tell whether a new timer would come too late
    // for the sleeping platform.
    promisedWakeTime_ = firstTimer() ? firstTimer()->fireTime() : getCurrentTime() + kLongestSleep;
    return timeUntilNextTimer();
}

void Instance::InstanceTimerList::wakeUp() {
    // With no promise standing, timers that change while others fire do not disturb the platform.
    // It has to ask howLongToSleep again afterwards.
    promisedWakeTime_.reset();
    fireDueTimers();
}

void Instance::InstanceTimerList::onTimersChanged() {
    // A later first timer needs no notice, since waking early does no harm. With 5000 promised, a
    // timer at 3000 is reported and becomes the promise, and another at 4000 then stays silent.
    if (!promisedWakeTime_ || !timeIsBefore(firstTimer()->fireTime(), *promisedWakeTime_)) return;
    promisedWakeTime_ = firstTimer()->fireTime();
    platform_.onTimersChanged();
}

Instance::Instance(IPlatformAdapter& platform, IAPIAdapter& api, ICryptoAdapter& crypto, IMetadataAdapter& metadata)
    : platform_(platform),
      api_(api),
      crypto_(crypto),
      metadata_(metadata),
      timers_(platform),
      startupHandler_(makeRef<NoSession>(*this)),
      lastTransmitTime_(platform.getCurrentTime() - 1) {
    // Shutting down from the start is what refuses flows and handshakes here. No timers are set
    // either.
    if (!crypto.randomBytes(cookieSecret_) || !crypto.randomBytes(cookieTail_)) {
        shuttingDown_ = true;
        return;
    }
    scheduleCallbackTimer(kSecond, kSecond, [this](Timer&, Time) { ++secondsCounter_; });
    scheduleCallbackTimer(kIdleInterval, kIdleCheckPeriod,
                          [this](Timer& timer, Time now) { onIdleCheckTimer(timer, now); });
}

Instance::~Instance() {
    shutdown(CloseReason::abort);
    // What timers, work and groups hold may use the instance as it goes.
    timers_.cancelAll();
    // The queue is emptied before its closures are destroyed, so one that posts work as it goes
    // finds a valid queue. A completion notice still waiting here is dropped.
    std::exchange(work_, {});
    groupManager_.reset();
}

void Instance::shutdown(CloseReason reason) {
    // Set first, so that callbacks made during the closing cannot get a new session.
    shuttingDown_ = true;
    if (const Ref<IGroupManager> manager = groupManager_) manager->closeAllGroups();
    safeForEach(sessions_.all(), [=](const Ref<Session>& session) { session->close(reason); });
    safeForEach(openingFlows_, [](const Ref<SendFlow>& flow) { flow->fail(); });
    // With no session to end, no later event might bring the check, so it is made here as well.
    checkShutdownComplete();
}

void Instance::checkShutdownComplete() {
    if (!shuttingDown_ || shutdownReported_ || !sessions_.all().isEmpty() || !startupHandler_->isIdle()) return;
    shutdownReported_ = true;
    // Posted rather than called, so that the platform hears of it outside the call that ended the
    // last session.
    postWork([this] { platform_.onShutdownComplete(); });
}

Session* Instance::newSession() {
    if (shuttingDown_) return nullptr;
    const auto session = makeRef<Session>(*this);
    session->setSessionID(sessions_.add(session));
    return session.get();
}

void Instance::postWork(std::function<void()> work) {
    work_.push_back(std::move(work));
    // One doLater serves a whole batch: three posts in a row ask the platform once.
    if (!std::exchange(workRequested_, true)) platform_.doLater();
}

void Instance::doWork() {
    while (!work_.empty()) {
        // The item leaves the queue before it runs, because it may post more. The flag is still
        // set then, so this loop picks up the new work without another doLater.
        const auto work = std::move(work_.front());
        work_.pop_front();
        work();
    }
    workRequested_ = false;
}

void Instance::onIdleCheckTimer(Timer& timer, Time now) {
    // If the last packet went out 20 minutes after the start, the check at 60 minutes moves to 80.
    // After a full idle hour, a keepalive is tried every 5 seconds until something is sent.
    if (now - lastTransmitTime_ < kIdleInterval) {
        timer.setNextFireTime(lastTransmitTime_ + kIdleInterval);
    } else if (Session* session = sessions_.findIdlestSession()) {
        session->sendKeepalive();
    }
}

InterfaceID Instance::addInterface(PlatformInterfaceID platformID) {
    return interfaces_.appendObject(std::make_unique<Interface>(platformID));
}

Interface* Instance::interfaceForID(InterfaceID id) {
    const auto* entry = interfaces_.objectAtNode(id);
    return entry ? entry->get() : nullptr;
}

std::vector<InterfaceID> Instance::interfaceIDs() const {
    std::vector<InterfaceID> ids;
    for (Node id = interfaces_.first(); id != kNoNode; id = interfaces_.next(id)) ids.push_back(id);
    return ids;
}

bool Instance::onReceivePacket(Bytes datagram, const Sockaddr& source, InterfaceID interface) {
    ByteReader in(datagram);
    const auto scrambledID = in.littleEndian<uint32_t>();
    if (!scrambledID || source.family() == AddressFamily::none) return false;

    // The ID is masked with a value computed from the sealed bytes, so it can be recovered before
    // any key is known. It then selects the key.
    const SessionID id = *scrambledID ^ sessionIDScrambler(in.rest());
    // The reference keeps the session alive even if handling the packet removes it from the table.
    const auto session =
        id == kNoSessionID ? Ref<ISession>(startupHandler_) : Ref<ISession>(sessions_.sessionForID(id));
    if (!session) return false;

    const auto plain = crypto_.checkPacket(session->getCryptoKey(), in.rest(), receiveBuffer_);
    if (!plain) {
        session->onUndecodablePacket(datagram);
        return false;
    }
    // The plain bytes lie in receiveBuffer_, which the next datagram overwrites.
    const auto packet = ReceivedPacket::parse(*plain, {source, interface});
    if (!packet) return false;
    datagramGotRHello_ = false;
    session->onChunks(*packet);
    return true;
}

bool Instance::enqueueTransmit(ISession& session, Priority priority, InterfaceID id) {
    Interface* interface = interfaceForID(id);
    if (!interface || priority >= kPriorityCount) return false;
    // Nothing is sent here. The session waits in the interface's queue until the platform reports
    // the interface writable.
    interface->enqueue(session, priority);
    platform_.notifyWhenInterfaceWritable(interface->platformID());
    return true;
}

SendResult Instance::onInterfaceWritable(InterfaceID id) {
    Interface* interface = interfaceForID(id);
    const SendResult result = interface ? interface->onWritable(id) : SendResult::nothingSent;
    // This time feeds the idle check, so any packet sent puts off the keepalive.
    if (result != SendResult::nothingSent) lastTransmitTime_ = getCurrentTime();
    return result;
}

void Instance::sendPacket(Bytes plain, const CryptoKey& key, SessionID farSessionID, const Path& destination) {
    const Interface* interface = interfaceForID(destination.interface);
    // Sealing leaves the first four bytes free for the session ID. The datagram below relies on
    // the sealed part starting right after them: 100 sealed bytes make 104.
    const auto sealed = crypto_.sealPacket(key, plain, std::span(sendBuffer_).subspan(sizeof(SessionID)));
    if (!interface || !sealed) return;

    // The mask depends on the sealed bytes, so this can only follow the sealing. The bytes go out
    // lowest first, as onReceivePacket reads them: 0x11223344 is written as 44 33 22 11.
    const uint32_t scrambledID = farSessionID ^ sessionIDScrambler(*sealed);
    for (size_t i = 0; i < sizeof(SessionID); ++i) sendBuffer_[i] = static_cast<uint8_t>(scrambledID >> (8 * i));
    const Bytes datagram = Bytes(sendBuffer_).first(sizeof(SessionID) + sealed->size());
    platform_.writePacket(datagram, destination.address, interface->platformID());
}

}  // namespace qf::rtmfp
