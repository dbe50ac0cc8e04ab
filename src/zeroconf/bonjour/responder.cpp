#include "zeroconf/bonjour/responder.h"

#include <utility>

#include "base/scope_exit.h"
#include "platform/thread.h"

namespace qf::zeroconf::bonjour {

bool Responder::isRunning() {
    const std::lock_guard lock(mutex_);
    return running_;
}

bool Responder::start() {
    if (isRunning()) return true;
    stop();  // A thread that ended by an error has still to be waited for.

    auto wakeUp = platform::WakeUp::create();
    if (!wakeUp) return false;
    wakeUp_ = std::move(*wakeUp);
    running_ = true;

    const auto body = std::make_shared<std::packaged_task<void()>>([this] { run(); });
    std::future<void> ended = body->get_future();
    if (platform::startThread("zeroconf-dnssd", [body] { (*body)(); })) {
        stop();
        return false;
    }
    threadEnded_ = std::move(ended);
    return true;
}

void Responder::stop() {
    {
        const std::lock_guard lock(mutex_);
        running_ = false;
    }
    if (threadEnded_.valid()) {
        wakeUp_->signal();
        std::exchange(threadEnded_, {}).wait();
    }
    wakeUp_.reset();
}

void Responder::post(Operation operation, std::promise<ResultValue> promise) {
    const std::lock_guard lock(mutex_);
    if (!running_) return promise.set_value({ResultCode::notStarted});
    jobs_.push_back({std::move(operation), std::move(promise)});
    wakeUp_->signal();
}

void Responder::run() {
    OpenRequests requests(*service_, handler_);
    const ScopeExit refuseJobs([this] {
        const std::lock_guard lock(mutex_);
        running_ = false;
        for (Job& job : jobs_) job.promise.set_value({ResultCode::notStarted});
        jobs_.clear();
    });
    while (serve(requests)) {
    }
}

bool Responder::serve(OpenRequests& requests) {
    std::vector<uint64_t> ids;
    std::vector<platform::Watch> watches;
    for (const auto& [id, entry] : requests.byId()) {
        ids.push_back(id);
        watches.push_back({entry.request->descriptor()});
    }
    watches.push_back({wakeUp_->descriptor()});
    if (!platform::waitForDescriptors(watches, std::nullopt)) return false;

    // Replies come first, because a job may close a request that is in these lists.
    for (size_t i = 0; i < ids.size(); ++i) {
        if (watches[i].broken) return false;
        if (watches[i].ready && !requests.processReplies(ids[i])) return false;
    }
    return !watches.back().ready || drainJobs(requests);
}

bool Responder::drainJobs(OpenRequests& requests) {
    wakeUp_->clear();
    std::unique_lock lock(mutex_);
    std::deque<Job> jobs = std::exchange(jobs_, {});
    const bool goOn = running_;
    lock.unlock();

    for (Job& job : jobs) fulfil(job.promise, [&] { return job.operation(requests); });
    return goOn;
}

}  // namespace qf::zeroconf::bonjour
