/*
 * Drives timers with a clock that moves only when a test moves it, then runs one select loop on
 * real descriptors. Each callback appends a letter to a string, so a single comparison checks both
 * which callbacks ran and in what order.
 */
#include <gmock/gmock.h>

#include "rtmfp/util/run_loop.h"

namespace qf::rtmfp {
namespace {

struct ManualList : TimerList {
    Time getCurrentTime() override { return now; }
    Ref<Timer> note(char mark, Duration delay, int32_t period = 0) {
        return scheduleCallbackTimer(delay, period, [this, mark](Timer&, Time) { fired += mark; });
    }
    std::string advance(Duration duration) {
        now += duration;
        fireDueTimers();
        return std::exchange(fired, {});
    }

    // The clock starts 50 short of the last 32-bit value, so a delay of 100 wraps around to a due
    // time of 49.
    Time now = 0xffffffff - 50;
    std::string fired;
};

TEST(Timers, KeepTheirOrderAcrossTheWrapAndBesideAVeryDistantOne) {
    ManualList list;
    list.note('b', 100);
    list.note('c', 100);
    list.note('a', 10);
    list.now += 20;
    // Timer a is already 10 overdue, so z is due 0x80000009 after it. That is more than half the
    // 32-bit range, and comparing the two due times by signed difference would put z first.
    list.note('z', 0x7fffffff);
    EXPECT_EQ(list.timeUntilNextTimer(), 0);
    EXPECT_EQ(list.advance(0), "a");
    EXPECT_EQ(list.timeUntilNextTimer(), 80);
    EXPECT_EQ(list.advance(80), "bc");
    // Timer z is still far away, but the answer is capped at 5000.
    EXPECT_EQ(list.timeUntilNextTimer(), 5000);
}

TEST(Timers, PeriodsSkipWhatWasMissedAndYieldToTheCallback) {
    ManualList list, other;
    const auto periodic = list.note('p', 0, 1000);
    // Three further periods have passed, yet the timer fires once. The next time stays on the
    // original beat at 4000, which is 500 away.
    EXPECT_EQ(list.advance(3500), "p");
    EXPECT_EQ(list.timeUntilNextTimer(), 500);
    EXPECT_FALSE(other.schedule(*periodic, 1));
    periodic->cancel();
    EXPECT_FALSE(list.schedule(*periodic, 1));
    EXPECT_FALSE(list.note('n', 0, -1));

    list.scheduleCallbackTimer(0, 1000, [&, calls = 0](Timer& timer, Time) mutable {
        // The first call sets its own delay of 7, which must win over the period of 1000. The
        // second cancels the timer from within its callback.
        ++calls == 1 ? static_cast<void>(list.schedule(timer, 7)) : timer.cancel();
    });
    list.advance(0);
    EXPECT_EQ(list.timeUntilNextTimer(), 7);
    list.advance(7);
    EXPECT_FALSE(list.firstTimer());
}

TEST(SelectRunLoop, SkipsWhatWasUnregisteredDuringThePass) {
    SelectRunLoop loop;
    const auto first = platform::WakeUp::create(), second = platform::WakeUp::create();
    std::string calls;
    loop.registerDescriptor(second->descriptor(), Readiness::writable, [&] { calls += 'w'; });
    loop.registerDescriptor(second->descriptor(), Readiness::readable, [&] { calls += '2'; });
    loop.registerDescriptor(first->descriptor(), Readiness::readable, [&] {
        calls += '1';
        first->clear();
        // The second descriptor is already signaled in this same pass, so its readable callback
        // must be skipped. Its writable one still runs, after the readable ones although it was
        // registered first.
        loop.unregisterDescriptor(second->descriptor(), Readiness::readable);
    });
    loop.scheduleCallbackTimer(0, 0, [&](Timer&, Time) { calls += 't'; });
    first->signal();
    second->signal();
    loop.run(0);
    EXPECT_EQ(calls, "1wt");

    EXPECT_TRUE(loop.unregisterDescriptor(second->descriptor(), Readiness::writable));
    loop.run(1);
    EXPECT_EQ(calls, "1wt");
}

}  // namespace
}  // namespace qf::rtmfp
