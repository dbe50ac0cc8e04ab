#pragma once

#include "rtmfp/core/packet.h"

namespace qf::rtmfp {

/// Echoes the peer's timestamps, measures the round trip from the echoes of its own, and derives the retransmission
/// timeout.
class RoundTrip {
public:
    Duration smoothedRTT() const { return smoothed_; }
    /// The timeout as measured.
    Duration erto() const { return erto_; }
    /// The timeout in force: bounded, and backed off while nothing is heard.
    Duration rto() const { return rto_; }

    void updateRTT(const ReceivedPacket& packet, Time now);
    /// The echo for a packet sent now, unless it would say nothing new.
    std::optional<uint16_t> takeEcho(Time now);
    void backOff();
    /// The path has changed, so the next sample starts over.
    void forgetMeasurement() { measured_ = false; }

private:
    void addSample(Duration rtt);

    Duration smoothed_ = 200;
    Duration variance_ = 0;
    Duration erto_ = 3000;
    Duration rto_ = 3000;
    bool measured_ = false;

    std::optional<uint16_t> peerTimestamp_;
    Time timestampArrival_ = 0;
    std::optional<uint16_t> lastEchoSent_;
    std::optional<uint16_t> lastEchoReceived_;
};

}  // namespace qf::rtmfp
