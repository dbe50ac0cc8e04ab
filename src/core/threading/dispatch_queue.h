#pragma once

#include <string_view>

#include "base/ref.h"
#include "core/threading/counters.h"
#include "core/threading/task.h"
#include "quendal/dispatch.h"

namespace qf {

class RunLoop;
using DispatchQueue = QFMessagingImpDispatch_Queue;

}  // namespace qf

/// One thread that runs tasks one at a time, in the order in which they were appended. Any thread may append. After
/// the last release, which may come on the queue's own thread, what is pending still runs and the thread ends.
struct QFMessagingImpDispatch_Queue : qf::RefCounted<QFMessagingImpDispatch_Queue> {
public:
    /// Empty when no thread can be started.
    static qf::Ref<qf::DispatchQueue> create(std::string_view name, qf::Lifetime lifetime = qf::Lifetime::limited);

    /// A queue that lives as long as the process, which cannot go on without it.
    static qf::DispatchQueue& createProcessWide(std::string_view name);

    ~QFMessagingImpDispatch_Queue();

    void asyncDo(qf::Task task);

    /// Returns when `task` has run. Never call it on this queue's own thread.
    void syncDo(qf::Task task);

    /// Runs `task` between two others once the delay is over. A delay that is not positive is 0.01 seconds.
    void asyncDoAfterDelay(double seconds, qf::Task task);

private:
    QFMessagingImpDispatch_Queue(qf::RunLoop& loop, qf::Lifetime lifetime) : loop_(loop), counted_(lifetime) {}

    qf::RunLoop& loop_;  ///< Owned by the thread, which outlives the queue.
    qf::Counted<qf::Counter::locksAndQueues> counted_;
};
