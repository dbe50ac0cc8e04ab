#pragma once

#include "core/threading/dispatch_queue.h"

namespace qf::zeroconf::common {

/// An object whose state only its own thread touches, in jobs that run one after another.
class QFActiveObject {
public:
    /// Throws `std::system_error` when no thread can be started.
    explicit QFActiveObject(std::string_view name);
    virtual ~QFActiveObject() { finishJobs(); }

    /// From any thread, the object's own included. Never waits for the job.
    void post(Task job) { queue_->asyncDo(std::move(job)); }

protected:
    /// Waits for the jobs posted so far. A derived class does so before the members that they use are destroyed.
    void finishJobs() {
        queue_->syncDo([] {});
    }

private:
    const Ref<DispatchQueue> queue_;
};

}  // namespace qf::zeroconf::common
