/*
 * Turns the echoed timestamps in arriving packets into round trip samples, and those into a
 * smoothed time and a retransmission timeout. `backOff` lengthens the timeout in force until the
 * next sample recomputes it.
 */
#include "rtmfp/core/round_trip.h"

#include <algorithm>

namespace qf::rtmfp {
namespace {

constexpr Duration kLongestEchoDelay = 32'000;
/// A sample of this many ticks comes from a stale or wrapped echo.
constexpr uint16_t kImplausibleTicks = 32767;
/// The peer may hold an acknowledgement back for 200 ms.
constexpr Duration kAckDelayAllowance = 201;
constexpr Duration kShortestRTO = 250;
constexpr Duration kBackOffLimit = 10'000;
constexpr double kBackOffFactor = 1.414;

}  // namespace

void RoundTrip::updateRTT(const ReceivedPacket& packet, Time now) {
    if (packet.timestamp && packet.timestamp != peerTimestamp_) {
        peerTimestamp_ = packet.timestamp;
        timestampArrival_ = now;
    }
    if (packet.echo && packet.echo != lastEchoReceived_) {
        lastEchoReceived_ = packet.echo;
        // The cast makes the subtraction wrap with the 16-bit clock: at tick 65546, echo 4 gives 6
        // ticks, or 24 ms.
        const auto ticks = static_cast<uint16_t>(now / kTimestampTick - *packet.echo);
        if (ticks < kImplausibleTicks) addSample(ticks * kTimestampTick);
    }
}

void RoundTrip::addSample(Duration rtt) {
    if (std::exchange(measured_, true)) {
        // The variance needs the old smoothed value, so it goes first. After a first sample of
        // 100, one of 140 gives variance (150 + 40) / 4 = 47, smoothed 105 and `erto_` 105 + 188 +
        // 201 = 494.
        variance_ = (3 * variance_ + (std::max(smoothed_, rtt) - std::min(smoothed_, rtt))) / 4;
        smoothed_ = (7 * smoothed_ + rtt) / 8;
    } else {
        variance_ = rtt / 2;
        smoothed_ = rtt;
    }
    smoothed_ = std::max<Duration>(smoothed_, 1);
    erto_ = smoothed_ + 4 * variance_ + kAckDelayAllowance;
    rto_ = std::max(erto_, kShortestRTO);
}

std::optional<uint16_t> RoundTrip::takeEcho(Time now) {
    const Duration held = now - timestampArrival_;
    if (!peerTimestamp_ || held >= kLongestEchoDelay) return std::nullopt;
    // Time spent here is added, so that the peer does not measure it: timestamp 100 held for 20 ms
    // goes back as 105.
    const auto echo = static_cast<uint16_t>(*peerTimestamp_ + held / kTimestampTick);
    if (echo == lastEchoSent_) return std::nullopt;
    return lastEchoSent_ = echo;
}

void RoundTrip::backOff() {
    // From 3000 the next timeout is 4243; growth stops at 10 seconds, or at `erto_` if that is
    // longer.
    rto_ = std::min(static_cast<Duration>(rto_ * kBackOffFactor) + 1, std::max(erto_, kBackOffLimit));
}

}  // namespace qf::rtmfp
