#pragma once

#include <memory>

#include "base/ref.h"
#include "core/models/interfaces.h"

/// Ties a client's executor, a server and their lock together. The client's handle and every model hold a reference.
struct QFModels_Factory : qf::RefCounted<QFModels_Factory> {
public:
    /// Takes over both. Without a server, every open fails.
    QFModels_Factory(QFModels_Executor* executor, QFModels_Server* server);
    /// Has each of the two released on its own thread, if that still runs.
    ~QFModels_Factory();

    template <class Body>
    void withLock(Body body) const {
        const auto run = [](void* erased) { (*static_cast<Body*>(erased))(); };
        lock_->operations->withLock(lock_, run, &body);
    }

    /// As `QFModels_ExecutorOperations::dispatch`.
    void runOnClient(void* context, QFModels_ExecutorFunction fn, void* arg, QFModels_Cleanup cleanup) const {
        executor_->operations->dispatch(context, executor_, fn, arg, cleanup);
    }

    /// Has `job->run(server)` called on the server's thread. The job is destroyed afterwards, or without having run
    /// when the server is gone.
    template <class Job>
    void runOnServer(std::unique_ptr<Job> job, bool atFront) const {
        if (!server_) return;
        const auto run = [](QFModels_Server* server, void* erased) { static_cast<Job*>(erased)->run(*server); };
        const auto destroy = [](void* erased) { delete static_cast<Job*>(erased); };
        server_->operations->dispatch(server_, atFront, run, job.release(), destroy);
    }

private:
    QFModels_Executor* const executor_;
    QFModels_Server* const server_;
    QFModels_Lock* const lock_;
};

namespace qf::models {
using Factory = QFModels_Factory;
}
