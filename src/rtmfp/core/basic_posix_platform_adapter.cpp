/*
 * Runs an instance on a run loop: UDP sockets bring it datagrams and carry its answers, while two
 * timers drive its timeouts and its deferred work. `setInstance` must come before `addInterface`,
 * and after `close` both refuse. A datagram goes from `onReadable` into the instance, whose
 * answers return through `writePacket`. A socket is watched for writing only while its interface
 * has more to send or holds a datagram that the socket would not take.
 */
#include "rtmfp/core/basic_posix_platform_adapter.h"

#include "rtmfp/core/instance.h"

namespace qf::rtmfp {
namespace {

/// How many datagrams are read, or written, before timers and other descriptors get their turn.
constexpr int kDatagramsPerTurn = 32;

}  // namespace

bool BasicPosixPlatformAdapter::setInstance(Instance& instance) {
    if (instance_ || closed_) return false;
    instance_ = &instance;
    // Each firing ends by setting the next fire time from the instance's own answer, so this one
    // timer serves all of the instance's timeouts.
    instanceTimer_ = runLoop_.scheduleCallbackTimer(0, 0, [this](Timer&, Time) {
        instance_->fireDueTimers();
        onTimersChanged();
    });
    return true;
}

bool BasicPosixPlatformAdapter::addInterface(const Sockaddr& address) {
    if (closed_ || !instance_ || address.family() == AddressFamily::none) return false;
    auto socket = platform::UdpSocket::bind(address.socketAddress());
    if (!socket) return false;
    const auto bound = socket->localAddress();
    if (!bound) return false;

    // The callbacks keep a reference to the interface. On the heap its address stays the same when
    // the pointer moves into `interfaces_`.
    auto owned = std::make_unique<SocketInterface>(SocketInterface{std::move(*socket), address.family()});
    SocketInterface& interface = *owned;
    runLoop_.registerDescriptor(interface.socket.descriptor(), Readiness::readable,
                                [this, &interface] { onReadable(interface); });
    // Two ids are exchanged here: the instance names the interface by its node in `interfaces_`,
    // and the adapter names it to the instance by `instanceID`.
    interface.instanceID = instance_->addInterface(interfaces_.appendObject(std::move(owned)));
    // With several interfaces, this is the port of the last one added.
    port_ = bound->port;
    return true;
}

void BasicPosixPlatformAdapter::close() {
    closed_ = true;
    // Both watches go before the interfaces do, since their callbacks refer to the interfaces and
    // the descriptors belong to the sockets.
    for (const auto& interface : interfaces_) {
        runLoop_.unregisterDescriptor(interface->socket.descriptor(), Readiness::readable);
        runLoop_.unregisterDescriptor(interface->socket.descriptor(), Readiness::writable);
    }
    interfaces_.removeAllObjects();
    instanceTimer_.cancel();
    workTimer_.cancel();
}

void BasicPosixPlatformAdapter::onTimersChanged() {
    // The test also covers calls that come before `setInstance` or after `close`, when there is no
    // timer to move.
    if (instanceTimer_.isRunning()) instanceTimer_->setNextFireTime(getCurrentTime() + instance_->howLongToSleep());
}

void BasicPosixPlatformAdapter::doLater() {
    // Requests made while the work timer is pending share a single `doWork`.
    if (closed_ || workTimer_.isRunning()) return;
    workTimer_ = runLoop_.scheduleCallbackTimer(0, 0, [this](Timer&, Time) { instance_->doWork(); });
}

BasicPosixPlatformAdapter::SocketInterface* BasicPosixPlatformAdapter::interfaceAt(PlatformInterfaceID id) {
    const auto* entry = interfaces_.objectAtNode(id);
    return entry ? entry->get() : nullptr;
}

void BasicPosixPlatformAdapter::notifyWhenInterfaceWritable(PlatformInterfaceID id) {
    SocketInterface* interface = interfaceAt(id);
    if (!interface) return;
    interface->wantsToWrite = true;
    // While `onReadable` serves this interface, it sends what is queued itself and settles the
    // watch at the end. Changing the watch here would register and unregister it again and again
    // within one turn.
    if (interface != serving_) updateWriteWatch(*interface);
}

void BasicPosixPlatformAdapter::updateWriteWatch(SocketInterface& interface) {
    const bool wanted = interface.wantsToWrite || interface.unsent;
    // The exchange stores the new state and yields the old one, so the run loop is called only
    // when the two differ.
    if (std::exchange(interface.watchedForWriting, wanted) == wanted) return;
    if (wanted) {
        runLoop_.registerDescriptor(interface.socket.descriptor(), Readiness::writable,
                                    [this, &interface] { onWritable(interface); });
    } else {
        runLoop_.unregisterDescriptor(interface.socket.descriptor(), Readiness::writable);
    }
}

/// Each datagram is answered before the next is read. Acknowledgements keep their pace that way, and a socket that is
/// nearly always writable need not be waited for.
void BasicPosixPlatformAdapter::onReadable(SocketInterface& interface) {
    serving_ = &interface;
    for (int count = 0; count < kDatagramsPerTurn; ++count) {
        const auto datagram = interface.socket.receive(receiveBuffer_);
        // An empty socket also answers with an error, which ends the turn.
        if (!datagram) break;
        Sockaddr source(datagram->source);
        // An IPv6 socket shows IPv4 peers in their mapped form.
        source.setFamily(AddressFamily::ipv4);
        instance_->onReceivePacket(Bytes(receiveBuffer_).first(datagram->length), source, interface.instanceID);
        sendQueued(interface);
        // The next datagram may depend on deferred work, as the first data of a session does on its keying.
        if (workTimer_.isRunning()) break;
    }
    // Cleared first, so that later requests to write change the watch directly again.
    serving_ = nullptr;
    updateWriteWatch(interface);
}

void BasicPosixPlatformAdapter::onWritable(SocketInterface& interface) {
    // The slot is emptied before the attempt, because `send` fills it again if the socket still
    // has no room. In that case `sendQueued` sends nothing.
    if (const auto unsent = std::exchange(interface.unsent, std::nullopt)) {
        send(interface, unsent->datagram, unsent->destination);
    }
    sendQueued(interface);
    updateWriteWatch(interface);
}

void BasicPosixPlatformAdapter::sendQueued(SocketInterface& interface) {
    // Stops after 32 datagrams, when the instance has no more, or when the socket refuses one.
    // After 32 with more to come, `wantsToWrite` stays true, so the write watch brings the next
    // turn.
    for (int count = 0; count < kDatagramsPerTurn && interface.wantsToWrite && !interface.unsent; ++count) {
        interface.wantsToWrite = instance_->onInterfaceWritable(interface.instanceID) == SendResult::sentAndHasMore;
    }
}

void BasicPosixPlatformAdapter::writePacket(Bytes datagram, const Sockaddr& destination, PlatformInterfaceID id) {
    SocketInterface* interface = interfaceAt(id);
    if (!interface) return;
    Sockaddr address = destination;
    // The reverse of the change in `onReadable`: an IPv6 socket reaches an IPv4 peer only through
    // the mapped form.
    if (interface->family == AddressFamily::ipv6) address.setFamily(AddressFamily::ipv6);
    send(*interface, datagram, address);
}

void BasicPosixPlatformAdapter::send(SocketInterface& interface, Bytes datagram, const Sockaddr& destination) {
    // Only a full socket buffer keeps the datagram, as a copy that outlasts the caller's bytes.
    // After any other error it is dropped.
    if (interface.socket.send(datagram, destination.socketAddress()) == std::errc::operation_would_block) {
        interface.unsent = {toData(datagram), destination};
    }
}

}  // namespace qf::rtmfp
