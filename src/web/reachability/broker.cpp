/*
 * Polls the machine's connection and tells the brokers when it changes. Brokers enter themselves
 * in one shared list, and a single Poller walks it about every five seconds, handing the status to
 * `update`, which passes on only what differs from the last. One mutex guards the list and the
 * reading of the status alike.
 */
#include "web/reachability/broker.h"

#include <mutex>
#include <stdexcept>
#include <utility>

#include "core/threading/processor.h"
#include "platform/connection_state.h"

namespace qf {
namespace {

constexpr double kSecondsToFirstPoll = 2.0;
constexpr double kSecondsBetweenPolls = 5.0;

/// The list holds no references: a broker takes itself out when it is destroyed.
struct Brokers {
    std::mutex mutex;
    std::list<QFReachabilityBroker*> list;
};

Brokers& brokers() {
    // Never destroyed, so a broker or the poller can still lock it while the process ends.
    static auto& all = *new Brokers;
    return all;
}

class Poller final : public Handler {
public:
    void init(Processor& processor) override {
        processor_ = &processor;
        processor.enqueuePulseAfterDelay(kSecondsToFirstPoll);
    }

    void pulse() override {
        processor_->enqueuePulseAfterDelay(kSecondsBetweenPolls);
        // Read under the lock, so that no broker is taken back to a status older than its first.
        const std::lock_guard lock(brokers().mutex);
        const QFReachabilityStatus status = QFReachability_currentStatus();
        for (QFReachabilityBroker* broker : brokers().list) broker->update(status);
    }

private:
    Processor* processor_ = nullptr;
};

void startPolling() {
    // If `create` gives null, the static keeps it, and later calls throw as well.
    static Processor* const poller = Processor::create("QFReachability", std::make_unique<Poller>()).leak();
    if (!poller) throw std::runtime_error("The reachability processor could not be started");
}

}  // namespace

QFReachabilityStatus QFReachability_currentStatus() {
    switch (platform::connectionState()) {
        case platform::ConnectionState::modem: return "wwan";
        case platform::ConnectionState::lan: return "wifi";
        case platform::ConnectionState::offline: break;
    }
    return "unreachable";
}

QFReachabilityBroker::QFReachabilityBroker(Report report) : report_(std::move(report)) {
    startPolling();
    const std::lock_guard lock(brokers().mutex);
    // The entry is made after the report: if the report throws, the list holds no pointer to an
    // unfinished broker.
    update(QFReachability_currentStatus());
    entry_ = brokers().list.insert(brokers().list.end(), this);
}

QFReachabilityBroker::~QFReachabilityBroker() {
    const std::lock_guard lock(brokers().mutex);
    brokers().list.erase(entry_);
}

void QFReachabilityBroker::update(QFReachabilityStatus status) {
    // `lastStatus_` starts out empty, which equals none of the statuses, so the first update
    // reports.
    if (std::exchange(lastStatus_, status) != status) report_(status);
}

}  // namespace qf
