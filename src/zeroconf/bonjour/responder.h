#pragma once

#include <deque>
#include <mutex>
#include <optional>

#include "platform/wait.h"
#include "zeroconf/bonjour/open_requests.h"

namespace qf::zeroconf::bonjour {

/// The thread that makes every call to the system's service. It sleeps until a reply or a job arrives, and runs until
/// it is stopped or the connection to the service breaks. Only the handler's thread calls the public functions.
class Responder {
public:
    using Operation = std::function<ResultValue(OpenRequests&)>;

    Responder(std::unique_ptr<platform::dnssd::Service> service, QFBonjourHandlerImp& handler)
        : service_(std::move(service)), handler_(handler) {}

    /// True also when it runs already.
    bool start();
    /// Returns when the thread has closed all requests. It must be called before the destructor.
    void stop();

    /// The promise is fulfilled whatever happens: with `notStarted` when the thread does not get to the operation.
    void post(Operation operation, std::promise<ResultValue> promise);

private:
    struct Job {
        Operation operation;
        std::promise<ResultValue> promise;
    };

    void run();
    /// Waits once, and gives whether to go on.
    bool serve(OpenRequests& requests);
    bool drainJobs(OpenRequests& requests);
    bool isRunning();

    const std::unique_ptr<platform::dnssd::Service> service_;
    QFBonjourHandlerImp& handler_;

    // Both are set from before the thread starts until after it has ended.
    std::optional<platform::WakeUp> wakeUp_;
    std::future<void> threadEnded_;

    std::mutex mutex_;  ///< Guards what follows.
    bool running_ = false;
    std::deque<Job> jobs_;
};

}  // namespace qf::zeroconf::bonjour
