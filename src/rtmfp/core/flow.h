#pragma once

#include "rtmfp/core/adapters.h"
#include "rtmfp/core/crypto_adapter.h"

namespace qf::rtmfp {

/// Bytes per second over a sliding window.
class RateCalculator {
public:
    explicit RateCalculator(Time now) : windowStart_(now) {}

    Duration window() const { return window_; }
    /// 0 counts as 1.
    void setWindow(Duration window) { window_ = window ? window : 1; }
    /// How many windows have passed since the current one began.
    double windowsPassed(Time now) const { return static_cast<double>(now - windowStart_) / window_; }

    void add(uint64_t bytes, Time now);
    double rate(Time now) const;

private:
    Duration window_ = 5000;
    Time windowStart_;
    uint64_t bytesInWindow_ = 0;
    double previousRate_ = 0;
};

/// One direction of an ordered stream of messages within a session.
class Flow : public Object {
public:
    ~Flow() override;

    virtual bool isOpen() const = 0;
    /// The user is not told of a close that it asked for.
    virtual void close() = 0;
    /// Tells the user of an open flow that the peer's address has changed.
    virtual void notifyUser() = 0;

    Instance& instance() const { return instance_; }
    /// Null while a send flow is still looking for one; kept after the flow has closed.
    Session* session() const { return session_.get(); }

    /// Comes back in every callback. The flow does not own it.
    void* userState() const { return userState_; }
    void setUserState(void* state) { userState_ = state; }
    /// Where the flow's callbacks go; at first the instance's adapter.
    IAPIAdapter& apiAdapter() const { return *apiAdapter_; }
    void setAPIAdapter(IAPIAdapter& adapter) { apiAdapter_ = &adapter; }
    /// Means something to the group layer alone; 0 for other flows.
    uint32_t groupRole() const { return groupRole_; }
    void setGroupRole(uint32_t role) { groupRole_ = role; }

    // Of the session; empty or 0 without one.
    Data getNearNonce() const;
    Data getFarNonce() const;
    std::optional<Certificate> copyFarCertificate() const;
    std::optional<Sockaddr> copyPeerAddress() const;
    Duration sessionERTO() const;
    Duration sessionSmoothedRTT() const;

    void setRateWindow(Duration window) { rate_.setWindow(window); }
    /// Bytes per second.
    double currentRate() const;
    /// The share of recent fragments that were delivered and not abandoned.
    double deliveryRatio(Time now) const;

protected:
    Flow(Instance& instance, void* userState);

    /// The delivery ratio to assume when nothing recent is known.
    virtual double sendWeight() const { return 1.0; }
    void recordTransfer(uint64_t bytes, uint64_t delivered, uint64_t abandoned, Time now);
    bool hasDeliveredRecently() const { return delivered_ > 0; }
    bool hasOpenSession() const;

    Instance& instance_;
    Ref<Session> session_;

private:
    void* userState_;
    IAPIAdapter* apiAdapter_;
    uint32_t groupRole_ = 0;

    RateCalculator rate_;
    uint64_t delivered_ = 0;
    uint64_t abandoned_ = 0;
    double previousRatio_ = 1.0;
};

}  // namespace qf::rtmfp
