/*
 * Drives all transfers from one thread that owns a single multi handle. `add` starts the thread if
 * there is none, queues the job under the mutex and wakes the poll. In each round the thread takes
 * over the queued jobs, lets libcurl move bytes, advances the jobs without holding the mutex, and
 * sleeps for at most the shortest time a job allows.
 */
#include "platform/posix/http/network_thread.h"

#include <algorithm>
#include <list>
#include <mutex>

#include "platform/clock.h"
#include "platform/http/error.h"
#include "platform/thread.h"

namespace qf::platform::network_thread {
namespace {

using Jobs = std::list<std::shared_ptr<NetworkJob>>;
using std::chrono::nanoseconds;

constexpr long kMostIdleConnections = 64;

struct Shared {
    std::mutex mutex;
    /// Owned by the thread, and null while there is none.
    CURLM* multi = nullptr;
    Jobs arrivals;
};

Shared& shared() {
    // Never destroyed, as the thread may still use it while the process exits.
    static auto& state = *new Shared;
    return state;
}

void admitArrivals(Jobs& jobs) {
    const std::lock_guard lock(shared().mutex);
    jobs.splice(jobs.end(), shared().arrivals);
}

// Looks for arrivals and gives up the handle under one lock, so `add` either queues its job in
// time or finds null and starts another thread.
bool resignUnlessWanted() {
    const std::lock_guard lock(shared().mutex);
    if (!shared().arrivals.empty()) return false;
    shared().multi = nullptr;
    return true;
}

void moveBytes(CURLM* multi) {
    int unused = 0;
    curl_multi_perform(multi, &unused);
    while (const CURLMsg* message = curl_multi_info_read(multi, &unused)) {
        if (message->msg != CURLMSG_DONE) continue;
        auto* observer = static_cast<TransferObserver*>(curl::info<void*>(message->easy_handle, CURLINFO_PRIVATE));
        observer->transferEnded(message->data.result);
    }
}

/// Gives the longest time that may pass before the next round.
nanoseconds advanceAll(Jobs& jobs, CURLM* multi) {
    nanoseconds patience = curl::kIdleConnectionLife;
    for (const auto& job : jobs) patience = std::min(patience, job->advance(multi));
    jobs.remove_if([](const auto& job) {
        if (!job->isOver()) return false;
        job->retire();
        return true;
    });
    return patience;
}

void run(CURLM* multi) {
    Jobs jobs;
    nanoseconds lastBusy = monotonicTime();
    for (;;) {
        admitArrivals(jobs);
        if (!jobs.empty()) {
            lastBusy = monotonicTime();
        } else if (monotonicTime() - lastBusy >= curl::kIdleConnectionLife && resignUnlessWanted()) {
            break;
        }
        moveBytes(multi);
        // Rounded up, because 0.4 ms cut to 0 would make the poll return at once and the loop
        // spin.
        const auto patience = std::chrono::ceil<std::chrono::milliseconds>(advanceAll(jobs, multi));
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(patience.count()), nullptr);
    }
    curl_multi_cleanup(multi);
}

// Runs with the mutex held by `add`. The new thread therefore waits in `admitArrivals` until the
// first job is queued.
std::error_code start(Shared& state) {
    curl::initialize();
    CURLM* multi = curl_multi_init();
    if (!multi) return HttpError::outOfMemory;
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, kMostIdleConnections);
    // Waking fails when the process had no descriptors left for it.
    if (curl_multi_wakeup(multi) != CURLM_OK || startThread("QFHttpNetwork", [multi] { run(multi); })) {
        curl_multi_cleanup(multi);
        return HttpError::outOfMemory;
    }
    state.multi = multi;
    return {};
}

}  // namespace

std::error_code add(std::shared_ptr<NetworkJob> job) {
    Shared& state = shared();
    const std::lock_guard lock(state.mutex);
    if (!state.multi) {
        if (const std::error_code error = start(state)) return error;
    }
    state.arrivals.push_back(std::move(job));
    // A wake-up sent before the thread reaches its poll is not lost: the next poll returns at
    // once.
    curl_multi_wakeup(state.multi);
    return {};
}

void wake() {
    // Held during the wake-up too, since the thread frees the handle only after setting it to null
    // under this mutex.
    const std::lock_guard lock(shared().mutex);
    if (shared().multi) curl_multi_wakeup(shared().multi);
}

}  // namespace qf::platform::network_thread
