/*
 * Runs the fixtures and tests of one Lua file on a messaging processor, while the calling thread
 * blocks until each phase has finished or timed out. `runPhase` makes a new phase the current one
 * and hands it to `run`, which queues the call, waits, then queues the closing of the test object.
 * Both queued jobs hold their own reference to the phase, so a job that outlasts its time-out
 * still has a valid object to report to. The getters read the current phase, so a caller must
 * fetch its message and log before starting the next one.
 */
#include <atomic>
#include <cstdio>

#include "core/lua/binding/registry.h"
#include "core/lua/binding/values.h"
#include "luatest/errand.h"
#include "luatest/loader.h"
#include "luatest/test_names.h"
#include "luatest/test_object.h"

using namespace qf;
using namespace qf::luatest;

namespace {

constexpr std::chrono::seconds kCoverageTimeout(3);

/// Pushes the phase's function; gives the failure message when there is none.
const char* pushFunction(lua_State* L, const Phase& phase) {
    QFLuaTestLoader_pushTestSpec(L);
    if (!lua_istable(L, -1)) return "Could not find Lua test spec in registry.";
    lua::push(L, std::string_view(phase.functionName));  // all of it: a host's name may hold a zero byte
    lua_gettable(L, -2);
    return lua_isfunction(L, -1) ? nullptr : "Failed to load required test function";
}

// Expects the error value on top of the stack for any status that is neither 0 nor
// `kForeignExceptionStatus`. A number counts as a string here, so `error(5)` is reported by its
// digits.
void recordCall(lua_State* L, Phase& phase, int status) {
    if (status == 0) return phase.functionReturned();
    if (status == kForeignExceptionStatus) return phase.functionRaised(kForeignExceptionText);
    phase.functionRaised(lua_isstring(L, -1) ? lua_tostring(L, -1) : "Failure message not a string");
}

void callFixture(lua_State* L, Phase& phase) {
    // A fixture is optional: without a function of that name the phase ends with no failure,
    // unlike a missing test in `callTest`.
    if (pushFunction(L, phase)) return;
    lua_pushnil(L);
    recordCall(L, phase, lua_pcall(L, 1, 0, 0));
}

/// The registry keeps the test object, under the phase's address, until `closeTest`.
void callTest(lua_State* L, Phase& phase) {
    if (const char* failure = pushFunction(L, phase)) return phase.fail(failure);
    if (!pushTestObject(L, phase)) return phase.fail(lua::errorText(L));
    // The copy goes to the registry, and the object itself stays as the argument of the test
    // function.
    lua_pushvalue(L, -1);
    lua::setRegistered(L, &phase);
    recordCall(L, phase, lua_pcall(L, 1, 0, 0));
}

void callPhase(lua_State* L, Phase& phase) {
    // Looking the function up can raise too.
    const int status = lua::protect(L, [&] { (phase.kind == Phase::Kind::test ? callTest : callFixture)(L, phase); });
    // Errors of the function itself were caught and recorded by the inner `lua_pcall`, so a status
    // here comes from the steps around it.
    if (status != 0) recordCall(L, phase, status);
}

void closeTest(lua_State* L, const Phase& phase) {
    // Only `callTest` registers an object, and closing accepts null, so fixtures pass through here
    // too. The object is closed before its entry is cleared, because the entry is what keeps it
    // alive.
    QFLuaTestBridge_close(lua::registeredPointer<QFLuaTestBridge>(L, &phase));
    lua::clearRegistered(L, &phase);
}

void dumpCoverageIn(lua_State* L) {
    lua_getglobal(L, "require");
    lua::push(L, "SetupCoverage");
    lua_call(L, 1, 1);
    lua_getfield(L, -1, "dumpCoverage");
    lua::push(L, "");
    lua_call(L, 1, 0);
}

void run(const Ref<Phase>& phase, const StrongProcessor& processor, double timeout) {
    std::future<bool> call = runOn(
        processor, [phase](lua_State* L) { callPhase(L, *phase); }, [phase] { phase->callEnded(); });
    const bool finished = phase->awaitCall(timeout);
    // A report can end the wait while the function is still running, and `get` would then block
    // without a limit. So the result is read only when it is ready; false means that the job was
    // not scheduled.
    if (finished && call.wait_for(std::chrono::seconds(0)) == std::future_status::ready && !call.get()) {
        return phase->fail("Failed to schedule the test phase on the messaging processor");
    }

    // Also waits for what the test still does after a report that ended the wait, so that it can still fail.
    std::future<bool> closing = runOn(processor, [phase](lua_State* L) { closeTest(L, *phase); });
    // After a time-out the closing stays queued but is not waited for, so a stuck test costs its
    // time-out only once.
    if (finished && phase->await(closing, timeout) && !closing.get()) {
        phase->fail("Failed to schedule closeTest_L function on the messaging processor");
    }
}

}  // namespace

struct QFLuaTestRunner::State {
    // The unnamed first phase means that `lastPhase` is never null: before any run, the message
    // and the log are empty.
    explicit State(const std::string& path)
        : testFilePath(path), phase(makeRef<Phase>(Phase::Kind::fixture, "", path)) {}

    Ref<Phase> lastPhase() const {
        const std::lock_guard lock(mutex);
        return phase;
    }

    const StrongProcessor& loader() {
        // Created on first use, and again after `tearDownClass` has dropped it.
        if (!processor) {
            processor =
                StrongProcessor::adopt(QFLuaTestLoader_messagingProcessorForTestCaseAtPath(testFilePath.c_str()));
        }
        return processor;
    }

    void runPhase(Phase::Kind kind, const std::string& functionName) {
        const auto next = makeRef<Phase>(kind, functionName, testFilePath);
        {
            // The phase becomes current before it runs, so that `QFLuaTestBridge_pushTestObject`
            // finds it during the call. The lock is let go before `run`, or the getters would
            // block for the whole phase.
            const std::lock_guard lock(mutex);
            phase = next;
        }
        run(next, loader(), phaseTimeout(testName));
        // Seals the outcome, so that late reports cannot change what the getters return.
        next->end();
    }

    std::atomic<uint32_t> references = 1;
    const std::string testFilePath;
    /// Sets the time-out of the fixtures around the test too.
    std::string testName;
    StrongProcessor processor;
    mutable std::mutex mutex;  ///< guards `phase`
    Ref<Phase> phase;
};

QFLuaTestRunner::QFLuaTestRunner(const std::string& testFilePath) : state_(std::make_unique<State>(testFilePath)) {}

QFLuaTestRunner::~QFLuaTestRunner() = default;

QFLuaTestRunner* QFLuaTestRunner::retain() {
    ++state_->references;
    return this;
}

void QFLuaTestRunner::release() {
    // The count starts at 1 for the creator. The decrement is atomic, so just one caller sees 0;
    // the object must not be touched after that.
    if (--state_->references == 0) delete this;
}

void QFLuaTestRunner::setUpClass() {
    state_->testName = "setUpClass";
    state_->runPhase(Phase::Kind::fixture, "setUpClass");
}

void QFLuaTestRunner::setUp() {
    state_->runPhase(Phase::Kind::fixture, "setUp");
}

void QFLuaTestRunner::runTest(const std::string& testName) {
    state_->testName = testName;
    state_->runPhase(Phase::Kind::test, testName);
}

void QFLuaTestRunner::tearDown() {
    // The name of the last test stays in force, so after "testLoad_testTimeOut_45" this fixture
    // gets 45 seconds as well.
    state_->runPhase(Phase::Kind::fixture, "tearDown");
}

void QFLuaTestRunner::tearDownClass() {
    state_->runPhase(Phase::Kind::fixture, "tearDownClass");
    state_->testName = "tearDownClass";
    state_->processor.reset();
}

void QFLuaTestRunner::dumpCoverage() {
    // Belongs to no phase: problems go to stderr and leave the last test's outcome as it is.
    std::future<bool> dump = runOn(state_->loader(), dumpCoverageIn);
    if (dump.wait_for(kCoverageTimeout) == std::future_status::timeout) {
        std::fputs("Coverage was never dumped\n", stderr);
    } else if (!dump.get()) {
        std::fputs("Failed to schedule dumpCoverage_L function on the messaging processor\n", stderr);
    }
}

std::string QFLuaTestRunner::getTestFailureMessage() const {
    return state_->lastPhase()->failureMessage();
}

std::string QFLuaTestRunner::getLogMessages() const {
    return state_->lastPhase()->logText();
}

QFLuaTestBridge* QFLuaTestBridge_pushTestObject(lua_State* L, QFLuaTestRunner* runner) {
    return pushTestObject(L, *runner->state_->lastPhase());
}
