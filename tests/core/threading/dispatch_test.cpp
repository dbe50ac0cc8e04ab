/*
 * Tests the primitives below the processors: serial queues with timers, a pool of threads,
 * run-once guards and atomic cells. Channels carry results back from other threads, and taking
 * from one blocks until enough has arrived. A lost task or wake-up therefore shows as a test that
 * hangs. Several tests hold a task at a gate to fix an order that would otherwise depend on
 * timing.
 */
#include <gmock/gmock.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/threading/dispatch_queue.h"
#include "core/threading/task_pool.h"
#include "platform/clock.h"
#include "support/waiting.h"

namespace qf::test {
namespace {

using testing::ElementsAre;

TEST(DispatchQueue, KeepsEachThreadsOrderAndRunsOneAtATime) {
    constexpr int kThreads = 4;
    constexpr int kTasks = 5000;
    const auto queue = adoptRef(QFMessagingImpDispatch_Queue_create(nullptr));
    // Neither the array nor `inOrder` is atomic. They rely on the queue running one task at a
    // time, and an overlap could lose increments and lower the sum.
    int next[kThreads] = {};
    int inOrder = 0;
    onThreads(kThreads, [&](int thread) {
        for (int i = 0; i < kTasks; ++i) queue->asyncDo([&, thread, i] { inOrder += next[thread]++ == i; });
    });
    // Comes after all the other tasks, so its return means that they have run.
    queue->syncDo([] {});
    EXPECT_EQ(inOrder, kThreads * kTasks);
}

TEST(DispatchQueue, GoesOnAfterATaskThrows) {
    const auto queue = DispatchQueue::create("throws");
    bool ran = false;
    queue->asyncDo([] { throw std::runtime_error("dropped"); });
    // Neither a value that is no `std::exception` nor the waiting caller makes a difference: the
    // throw does not come out of `syncDo`.
    queue->syncDo([] { throw 1; });
    queue->syncDo([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(DispatchQueue, RunsWhatIsPendingAfterItsLastReleaseEvenOnItsOwnThread) {
    Channel<std::string> events;
    Channel<bool> gate;
    DispatchQueue* queue = QFMessagingImpDispatch_Queue_create("closing");
    // Holds the queue until the release, the task and the timer are all in place. Without it the
    // release could run while the test still uses the pointer.
    queue->asyncDo([&] { gate.take(); });
    queue->asyncDo([queue] { QFMessagingImpDispatch_Queue_release(queue); });
    // The `unique_ptr` makes this closure move-only, so the queue has to accept tasks that cannot
    // be copied.
    queue->asyncDo([&, text = std::make_unique<std::string>("task")] { events.put(*text); });
    queue->asyncDoAfterDelay(0.02, [&] { events.put("timer"); });
    // From here on the queue may be gone, so the test no longer touches it.
    gate.put(true);
    EXPECT_THAT(events.take(2), testing::UnorderedElementsAre("task", "timer"));
}

TEST(DispatchQueue, LosesNoWakeUpAroundTheMomentOfFallingAsleep) {
    const auto queue = DispatchQueue::create("drowsy");
    Channel<int> done;
    for (int round = 0; round < 300; ++round) {
        // The pause grows by 500 ns a round, from 0 to 149.5 µs, to move the second task across
        // the moment at which the queue's thread goes to sleep.
        const std::chrono::nanoseconds pause(round * 500);
        // The extra nanosecond keeps the delay of round 0 positive, since a delay of zero is put
        // off by at least 10 ms.
        queue->asyncDoAfterDelay(round * 1e-6 + 1e-9, [&] { done.put(0); });
        // Spins because a sleep would be too coarse for pauses this short.
        for (const auto until = platform::monotonicTime() + pause; platform::monotonicTime() < until;) {
        }
        queue->asyncDo([&] { done.put(0); });
        done.take(2);
    }
}

TEST(DispatchQueue, TimersFireInOrderNeverEarlyAndEndlessOnesNever) {
    const auto queue = DispatchQueue::create("timers");
    Channel<double> fired;
    const auto start = platform::monotonicTime();
    const auto set = [&](double delay, double earliest) {
        queue->asyncDoAfterDelay(delay, [&fired, start, earliest] {
            EXPECT_GE(std::chrono::duration<double>(platform::monotonicTime() - start).count(), earliest);
            fired.put(earliest);
        });
    };
    // As nanoseconds, 1e11 seconds are 1e20, more than the 9.2e18 that a signed 64-bit count can
    // hold. A wrapped deadline could fire at once and spoil the list below.
    for (const double endless : {1e11, std::numeric_limits<double>::infinity()}) set(endless, endless);
    // Zero, negative and NaN delays are all expected to wait at least 10 ms.
    for (const double notPositive : {0.0, -1.0, std::nan("")}) set(notPositive, 0.01);
    set(0.03, 0.03);
    EXPECT_THAT(fired.take(4), ElementsAre(0.01, 0.01, 0.01, 0.03));
}

TEST(TaskPool, GrowsWhileItsTasksBlock) {
    constexpr size_t kTasks = 40;
    Channel<bool> started, gate, finished;
    onThreads(4, [&](int) {
        for (size_t i = 0; i < kTasks / 4; ++i) {
            dispatchTask([&] {
                started.put(true);
                finished.put(gate.take());
            });
        }
    });
    // No gate is open yet, so this returns only when all 40 tasks block at the same time.
    started.take(kTasks);
    // The tasks that open the gate go through the same pool, which must find threads for them
    // while the 40 are stuck.
    for (size_t i = 0; i < kTasks; ++i) {
        QFAsyncTask_dispatch([](void* channel) { static_cast<Channel<bool>*>(channel)->put(true); }, &gate);
    }
    // The tasks refer to the local channels, so the test must not return before they finish.
    finished.take(kTasks);
}

void countCall(void* calls) {
    // Widens the gap before the increment, so that a caller who does not wait is likely to see the
    // old count.
    std::this_thread::yield();
    ++*static_cast<int*>(calls);
}

TEST(Once, RunsOnceAndMakesOtherCallersWait) {
    for (int round = 0; round < 50; ++round) {
        QFMessagingOnce_Guard guard = 0;
        int calls = 0;
        onThreads(4, [&](int) {
            QFMessagingOnce_do(&guard, &calls, countCall);
            EXPECT_EQ(calls, 1);
        });
    }
}

TEST(Once, NoFunctionStillUsesUpTheGuard) {
    QFMessagingOnce_Guard guard = 0;
    int calls = 0;
    QFMessagingOnce_do(&guard, nullptr, nullptr);
    QFMessagingOnce_do(&guard, &calls, countCall);
    EXPECT_EQ(calls, 0);
}

TEST(Once, NamedLockExcludesIsLeftOnAThrowAndIsNotCounted) {
    static QFMessagingOnce_Guard guard = 0;
    static QFMessaging_LockObject* lock = nullptr;
    // Read before the first use, so that creating the named lock falls between the two readings.
    const int64_t before = counterValue(Counter::locksAndQueues);
    // If the throw left the lock held, the calls below would block.
    EXPECT_ANY_THROW(QFMessagingOnce_globalMutexDo_imp(&guard, "test", &lock, nullptr, [](void*) { throw 1; }));
    int calls = 0;
    onThreads(4, [&](int) {
        for (int i = 0; i < 25; ++i) QFMessagingOnce_globalMutexDo_imp(&guard, "test", &lock, &calls, countCall);
    });
    // `countCall` adds without an atomic, so 4 times 25 calls give 100 only if the lock excludes
    // the others.
    EXPECT_EQ(calls, 100);
    EXPECT_EQ(counterValue(Counter::locksAndQueues), before);
}

TEST(AtomicCells, TheLoserOfARaceForACachedPointerIsDestroyed) {
    static int winner, loser;
    static void* destroyed;
    // Plays both sides of the race on one thread: it fills the slot as a rival would and then
    // returns its own, late pointer.
    const auto makeTooLate = [](void* slot) -> void* {
        *static_cast<void**>(slot) = &winner;
        return &loser;
    };
    void* slot = nullptr;
    EXPECT_EQ(QFMessaging_AtomicPointer_getCachedPointer(&slot, makeTooLate, &slot,
                                                         [](void*, void* made) { destroyed = made; }),
              &winner);
    EXPECT_EQ(destroyed, &loser);
    // The slot is filled, so neither function is needed and both may be null.
    EXPECT_EQ(QFMessaging_AtomicPointer_getCachedPointer(&slot, nullptr, nullptr, nullptr), &winner);
}

TEST(AtomicCells, GiveTheNewValue) {
    uint32_t counter = 0;
    int64_t accumulator = 5;
    EXPECT_EQ(QFMessaging_AtomicCounter_incrementCheckZero(&counter), 1u);
    EXPECT_EQ(QFMessaging_AtomicCounter_decrementCheckZero(&counter), 0u);
    EXPECT_EQ(QFMessaging_AtomicAccumulator_adjust(&accumulator, -7), -2);
    const uint64_t id = QFMessaging_AtomicId_generate();
    EXPECT_GE(id, 1u);
    // Holds as long as nothing else draws an id between the two calls.
    EXPECT_EQ(QFMessaging_AtomicId_generate(), id + 1);
}

}  // namespace
}  // namespace qf::test
