#include <gtest/gtest.h>
#include <hx/locks.h>

#include <thread>
#include <vector>

namespace {

TEST(Locks, OnceRunsOnceAndEveryCallerSeesItsWork) {
    static HxOnceFlag flag;
    static int runs = 0;
    EXPECT_THROW(HxThreadUtils_doOnce(&flag, [] { throw std::bad_alloc(); }), std::bad_alloc);
    std::vector<std::jthread> callers;
    for (int i = 0; i < 8; ++i) {
        callers.emplace_back([] {
            HxThreadUtils_doOnce(&flag, [] { ++runs; });
            EXPECT_EQ(runs, 1);
        });
    }
}

TEST(Locks, AConditionTimesOutOrWaitsWithoutLimit) {
    HxMutex* mutex = HxMutex_new(0);
    HxConditionLock* condition = HxConditionLock_new(mutex);
    bool ready = false;
    HxMutex_lock(mutex);
    EXPECT_EQ(HxConditionLock_wait(condition, 0.001), 1);
    std::thread other([&] {
        HxMutex_lock(mutex);
        ready = true;
        HxConditionLock_signal(condition);
        HxMutex_unlock(mutex);
    });
    while (!ready) EXPECT_EQ(HxConditionLock_wait(condition, 0), 0);
    HxMutex_unlock(mutex);
    other.join();
    HxConditionLock_delete(condition);
    HxMutex_delete(mutex);
}

}  // namespace
