/*
 * Passes a readable form of each service-discovery event to a replaceable output function. Events
 * without arguments are printed here directly, the others are formatted first, and both kinds end
 * in print(), the one place that calls the output.
 */
#pragma once

#include <functional>

#include "zeroconf/bonjour/bonjour.h"

namespace qf::zeroconf::bonjour {

/// A delegate that writes one line of at most 1023 bytes for each event: an aid in diagnosis.
class QFBonjourDebugDelegate final : public Delegate {
public:
    using Output = std::function<void(const char* line)>;

    /// Writes to standard error.
    QFBonjourDebugDelegate();
    // The output must hold a callable, since calling an empty std::function throws
    // std::bad_function_call at the first event.
    explicit QFBonjourDebugDelegate(Output output) : output_(std::move(output)) {}

    void QFBonjourWillStart() override { print("QFBonjourWillStart()"); }
    void QFBonjourDidStart() override { print("QFBonjourDidStart()"); }
    void QFBonjourDidNotStart(const ResultValue& result) override;
    void QFBonjourWillStop() override { print("QFBonjourWillStop()"); }
    void QFBonjourDidStop() override { print("QFBonjourDidStop()"); }
    void QFBonjourDidNotStop(const ResultValue& result) override;
    void QFBonjourDidPublishService(uint64_t id, const std::string& fullName) override;
    void QFBonjourDidStopPublishService(uint64_t id, const ResultValue& result) override;
    void QFBonjourBrowserDidAddService(uint64_t id, const std::string& name, const std::string& type,
                                       const std::string& domain, bool more) override;
    void QFBonjourBrowserDidRemoveService(uint64_t id, const std::string& name, const std::string& type,
                                          const std::string& domain, bool more) override;
    void QFBonjourDidResolveService(uint64_t id, const std::string& ip, bool isIPv6, uint16_t port,
                                    const TxtMap& txt) override;

private:
    // Takes the text without a newline.
    void print(const std::string& text) const;

    // Called on whichever thread delivers the event. Being const, it cannot be swapped while
    // events arrive.
    const Output output_;
};

}  // namespace qf::zeroconf::bonjour
