/*
 * Measures a flow's recent throughput and delivery ratio, and passes on what its session knows.
 * Both figures share the window start in RateCalculator, and recordTransfer feeds them together.
 * They fade by the time of reading, so no timer has to age them.
 */
#include "rtmfp/core/flow.h"

#include <algorithm>
#include <cmath>

#include "rtmfp/core/instance.h"
#include "rtmfp/core/session.h"
#include "rtmfp/util/index_set.h"

namespace qf::rtmfp {

void RateCalculator::add(uint64_t bytes, Time now) {
    if (const double passed = windowsPassed(now); passed > 1) {
        previousRate_ = rate(now);
        // After more than two windows the old one no longer counts, so a new one starts now.
        // Otherwise the next window follows the old one without a gap.
        windowStart_ = passed > 2 ? now : windowStart_ + window_;
        bytesInWindow_ = 0;
    }
    bytesInWindow_ += bytes;
}

double RateCalculator::rate(Time now) const {
    const double passed = std::max(windowsPassed(now), 1.0 / window_);
    const double ofThisWindow = static_cast<double>(bytesInWindow_) * 1000 / window_;
    // The previous rate fades out over the current window. With 1000 before, a window of 5000 ms
    // and 10000 bytes so far, the rate halfway through is 500 + 2000 = 2500.
    if (passed <= 1) return (1 - passed) * previousRate_ + ofThisWindow;
    return passed > 2 ? 0 : (2 - passed) * ofThisWindow;
}

Flow::Flow(Instance& instance, void* userState)
    : instance_(instance),
      userState_(userState),
      apiAdapter_(&instance.apiAdapter()),
      rate_(instance.getCurrentTime()) {}

Flow::~Flow() = default;

bool Flow::hasOpenSession() const {
    return session_ && session_->isOpen();
}

Data Flow::getNearNonce() const {
    return session_ ? instance_.cryptoAdapter().getNearNonce(*session_->key()) : Data();
}

Data Flow::getFarNonce() const {
    return session_ ? instance_.cryptoAdapter().getFarNonce(*session_->key()) : Data();
}

std::optional<Certificate> Flow::copyFarCertificate() const {
    return session_ ? session_->farCertificate() : std::nullopt;
}

std::optional<Sockaddr> Flow::copyPeerAddress() const {
    return session_ ? std::optional(session_->peerAddress()) : std::nullopt;
}

Duration Flow::sessionERTO() const {
    return session_ ? session_->roundTrip().erto() : 0;
}

Duration Flow::sessionSmoothedRTT() const {
    return session_ ? session_->roundTrip().smoothedRTT() : 0;
}

double Flow::currentRate() const {
    return rate_.rate(instance_.getCurrentTime());
}

double Flow::deliveryRatio(Time now) const {
    const auto delivered = static_cast<double>(delivered_);
    const double current = abandoned_ == 0 ? 1.0 : delivered / (delivered + static_cast<double>(abandoned_));
    const double passed = rate_.windowsPassed(now);
    // With a previous ratio of 1.0, 30 delivered and 10 abandoned, this gives 0.875 halfway
    // through the window. In the second window without a transfer, the ratio drifts from the
    // current value to sendWeight.
    if (passed <= 1) return std::lerp(previousRatio_, current, passed);
    return passed > 2 ? sendWeight() : std::lerp(sendWeight(), current, 2 - passed);
}

void Flow::recordTransfer(uint64_t bytes, uint64_t delivered, uint64_t abandoned, Time now) {
    // This must precede rate_.add, which moves the window start that the test and the ratio depend
    // on. The ratio must also be taken before the counters are cleared.
    if (rate_.windowsPassed(now) > 1) {
        previousRatio_ = deliveryRatio(now);
        delivered_ = abandoned_ = 0;
    }
    rate_.add(bytes, now);
    delivered_ += delivered;
    abandoned_ = saturatingAdd(abandoned_, abandoned);
}

}  // namespace qf::rtmfp
