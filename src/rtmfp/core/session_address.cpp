// Following a peer to a new address. The session moves only when a ping sent there comes back from there.

#include "rtmfp/core/instance.h"
#include "rtmfp/core/recv_flow.h"
#include "rtmfp/core/send_flow.h"
#include "rtmfp/core/session.h"

namespace qf::rtmfp {
namespace {

constexpr uint8_t kAddressProbeMark = 0x00;
constexpr uint32_t kProbeLifetimeSeconds = 132;

}  // namespace

Data Session::makeAddressProbe(uint32_t second, const Sockaddr& address) const {
    Data probe{kAddressProbeMark};
    appendLittleEndian32(probe, second);

    Data subject = probe;
    appendBytes(subject, address.image());
    appendBytes(probe, instance_.hashWithSecret(std::move(subject)));
    return probe;
}

void Session::sendAddressProbe(const Path& path) {
    const uint32_t second = instance_.secondsCounter();
    if (second <= lastProbeSecond_) return;
    lastProbeSecond_ = second;
    instance_.queueChunk(
        {ChunkType::ping, makeAddressProbe(second, path.address), path, farSessionID_, Ref<Session>(this), true});
}

void Session::checkAddressProbe(Bytes reply, const Path& source) {
    ByteReader in(reply);
    const auto second = in.byte() == kAddressProbeMark ? in.littleEndian<uint32_t>() : std::nullopt;
    if (!second || instance_.secondsCounter() - *second > kProbeLifetimeSeconds || *second <= lastAcceptedProbe_)
        return;
    if (!bytesEqual(reply, makeAddressProbe(*second, source.address))) return;

    lastAcceptedProbe_ = *second;
    setPeerAddress(source.address);
    setInterface(source.interface);
    instance_.postWork([self = Ref<Session>(this)] { self->notifyFlows(); });
}

void Session::setPeerAddress(const Sockaddr& address) {
    if (address == peer_.address) return;
    instance_.sessions().removeSessionForAddress(peer_.address, *this);
    peer_.address = address;
    instance_.sessions().setSessionForAddress(address, *this);
    roundTrip_.forgetMeasurement();
}

void Session::setInterface(InterfaceID interface) {
    if (interface == peer_.interface) return;
    peer_.interface = interface;
    roundTrip_.forgetMeasurement();
    for (Priority priority = kPriorityCount; priority-- > 0;) requestTransmit(priority);
}

void Session::notifyFlows() {
    safeForEach(sendFlows_, [](const Ref<SendFlow>& flow) { flow->notifyUser(); });
    safeForEach(recvFlows_, [](const auto& entry) { entry.second->notifyUser(); });
}

}  // namespace qf::rtmfp
