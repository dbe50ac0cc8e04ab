#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "core/threading/counters.h"
#include "core/threading/data.h"
#include "core/threading/references.h"
#include "core/threading/selector.h"

namespace qf {

/// Any status but `partial` is final.
enum class RequestStatus : QFMessaging_RequestStatus {
    partial = QFMessaging_RequestStatus_partial,
    done = QFMessaging_RequestStatus_done,
    orphaned = QFMessaging_RequestStatus_orphaned,
};

/// The priority of a cancelled request, and of a side that has closed.
constexpr int32_t kCancelledPriority = QFMessaging_Priority_cancelled;

/// Where a message joins a processor's queue.
enum class Placement { back, front };

/// The exported functions take only 1 for the front.
constexpr Placement placementFromFlag(uint32_t atFront) {
    return atFront == 1 ? Placement::front : Placement::back;
}

/// Who gets a request's responses: a processor, or else a callback on the worker's thread.
struct RequestClient {
    WeakProcessor processor;
    QFMessaging_ResponseCallback callback = nullptr;
    void* context = nullptr;
    Counted<> counted;
};

struct RequestOptions {
    int32_t priority = 0;
    Placement placement = Placement::back;      ///< In the worker's queue.
    Placement firstResponse = Placement::back;  ///< In the client's queue.
};

}  // namespace qf

/// A conversation between a client and a worker processor. It ends once: with a final response, with a cancellation,
/// or when the worker lets go. Each side calls its own operations on its own thread.
///
/// The request has a lock of its own, and never calls a processor while it holds it.
struct QFMessaging_Request : qf::RefCounted<QFMessaging_Request> {
public:
    /// Queues a new request at `worker`, which it keeps running until it ends. Empty when there is no client or no
    /// worker, or when the worker is closing.
    static qf::ClientRequest send(qf::RequestClient client, qf::Processor* worker, qf::Selector* selector,
                                  qf::Ref<qf::Data> data, const qf::RequestOptions& options = {});

    qf::Selector* selector() const { return selector_; }

    // The client's side.

    void cancel();
    /// At most one change is on its way to the worker, which then reads the newest.
    void setPriority(int32_t priority);
    /// Whether a response that has arrived is still wanted. A final one closes this side.
    bool admitResponse(qf::RequestStatus status);

    std::atomic<void*> clientInfo{nullptr};

    // The worker's side.

    /// False when the request has ended or the client is closing.
    bool respond(qf::RequestStatus status, qf::Selector* selector, qf::Ref<qf::Data> data);
    /// Catches up with the client's priority, and gives whether that is news.
    bool refreshWorkerPriority();
    int32_t workerPriority() const { return workerPriority_.load(std::memory_order_relaxed); }

    std::atomic<void*> workerInfo{nullptr};

private:
    friend qf::ClientReference;
    friend qf::WorkerReference;

    /// What the two sides share while the request is open.
    struct Link {
        qf::RequestClient client;
        qf::StrongProcessor worker;
        int32_t priority;
        /// A message that will make the worker read `priority` is queued: at first, the request itself.
        bool workerWillReadPriority = true;
    };

    QFMessaging_Request(Link link, qf::Selector* selector, qf::Placement firstResponse);

    /// Ends the request. Of those who race to do so, one gets the link.
    std::optional<Link> complete();
    std::optional<qf::RequestClient> currentClient();
    bool deliver(const qf::RequestClient& client, qf::Placement placement, qf::RequestStatus status,
                 qf::Selector* selector, qf::Ref<qf::Data> data);
    void announcePriority(qf::Processor& worker);
    void closeWorkerSide();

    qf::Counted<> counted_;
    qf::Selector* const selector_;

    // Each side's references together hold one plain reference.
    std::atomic<uint32_t> clientCount_{1};
    std::atomic<uint32_t> workerCount_{1};
    std::atomic<int32_t> clientPriority_;
    std::atomic<int32_t> workerPriority_;
    std::atomic<qf::Placement> nextResponse_;

    std::mutex mutex_;
    std::optional<Link> link_;  ///< Under the lock. Empty once the request has completed.
};
