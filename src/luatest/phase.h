#pragma once

#include <condition_variable>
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

    /// Keeps the phase going after its function has returned, until `report`, for at most that long.
    void waitForTestToFinish(double seconds);
    void report();

    void functionReturned();
    /// Ends the wait at once. The error is no failure if it is the one that `expectFailure` announced.
    void functionRaised(std::string error);

    /// Waits for work on the processor, for `seconds` or for as long as the test asks. False when that timed out.
    bool await(const std::future<bool>& work, double seconds);
    /// Waits for the report, if the test asked for that. False when it timed out.
    bool awaitReport();

    void end();

private:
    template <class Change>
    void update(Change change);
    void timeOut(double seconds);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string failureMessage_;
    std::string logText_;
    double extraWait_ = 0;
    bool expectsFailure_ = false;
    bool reported_ = false;
    bool ended_ = false;
};

}  // namespace qf::luatest
