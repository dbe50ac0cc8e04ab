#pragma once

#include <concepts>
#include <memory>
#include <utility>

namespace qf {

/// Work as a queue links it. Derive from it only to post the same object again and again without allocating.
class Job {
public:
    virtual void run() = 0;
    /// Called once for each `Task` made of this job, whether it ran or not.
    virtual void dispose() { delete this; }

    /// Belongs to the queue that the job waits in.
    Job* next = nullptr;

protected:
    virtual ~Job() = default;
};

/// Work that runs at most once: any callable, also one that can only be moved.
class Task {
public:
    template <std::invocable Function>
    Task(Function function) : job_(new JobOf<Function>(std::move(function))) {}
    explicit Task(Job* job) : job_(job) {}

    /// Runs the work and destroys it. An exception is dropped, so that one failure does not end a shared thread.
    void run() && {
        const auto job = std::move(job_);
        try {
            job->run();
        } catch (...) {
        }
    }

    [[nodiscard]] Job* leak() { return job_.release(); }

private:
    template <class Function>
    struct JobOf final : Job {
        explicit JobOf(Function&& given) : function(std::move(given)) {}
        void run() override { function(); }
        Function function;
    };

    struct Dispose {
        void operator()(Job* job) const { job->dispose(); }
    };

    std::unique_ptr<Job, Dispose> job_;
};

}  // namespace qf
