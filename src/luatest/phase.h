#pragma once

#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>

#include "base/ref.h"

namespace qf::luatest {

constexpr const char* kFailureWithoutDetails = "Test Failure (no details)";

/// One call of a fixture or a test, and its outcome. The runner's thread waits on it while the processor's thread
/// reports to it. Once it has ended or timed out it takes no more reports, so whatever is still running cannot change
/// the outcome.
class Phase : public RefCounted<Phase> {
public:
    enum class Kind { fixture, test };

    Phase(Kind phaseKind, std::string name, std::string path)
        : kind(phaseKind), functionName(std::move(name)), testFilePath(std::move(path)) {}

    const Kind kind;
    const std::string functionName;
    const std::string testFilePath;

    std::string failureMessage() const;
    std::string logText() const;

    void log(std::string_view line);
    void fail(std::string message);
    void expectFailure();

    /// Keeps the phase going after its function has returned, until `report`. Once the runner looks again, this is
    /// the phase's time-out, in place of the one it began with.
    void waitForTestToFinish(double seconds);
    /// Wakes the runner.
    void report();

    void functionReturned();
    /// Counts as a report. The error is no failure if it is the one that `expectFailure` announced.
    void functionRaised(std::string error);
    /// The processor has run the function, or dropped it. Wakes the runner.
    void callEnded();

    /// Waits for the call of the function: until it has ended, without more time asked for, or until it has ended and
    /// the test has reported. The runner looks again when woken and when the time runs out; time spent before a wake
    /// is not counted. False when the phase timed out.
    bool awaitCall(double timeout);
    /// Waits for other work on the processor, for `seconds` or for as long as the test asks. False when that timed out.
    bool await(const std::future<bool>& work, double seconds);

    void end();

private:
    template <class Change>
    void update(Change change);
    /// Changes, and wakes the runner.
    template <class Change>
    void signal(Change change);
    void timeOut(double seconds);

    mutable std::mutex mutex_;
    std::condition_variable signalled_;
    uint64_t signals_ = 0;
    std::string failureMessage_;
    std::string logText_;
    double extraWait_ = 0;
    bool expectsFailure_ = false;
    bool reported_ = false;
    bool callEnded_ = false;
    bool ended_ = false;
};

}  // namespace qf::luatest
