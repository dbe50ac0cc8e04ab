// How a native test waits for another thread. Every wait gives up after a time that only a fault can use up.

#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace qf::test {

constexpr std::chrono::seconds kPatience{60};

/// Carries values from any thread to one that waits for them.
template <class T>
class Channel {
public:
    void put(T value) {
        const std::lock_guard lock(mutex_);
        values_.push_back(std::move(value));
        arrived_.notify_all();
    }

    T take() {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, kPatience, [this] { return !values_.empty(); })) {
            ADD_FAILURE() << "nothing arrived";
            return T();
        }
        T value = std::move(values_.front());
        values_.pop_front();
        return value;
    }

    std::vector<T> take(size_t count) {
        std::vector<T> values;
        while (values.size() < count && !testing::Test::HasFailure()) values.push_back(take());
        return values;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<T> values_;
};

/// Whether `condition` comes true, for changes that announce themselves to nobody.
template <class Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// Runs `body(index)` on `count` threads, and waits for them.
template <class Body>
void onThreads(int count, Body body) {
    std::vector<std::thread> threads;
    for (int index = 0; index < count; ++index) threads.emplace_back(body, index);
    for (std::thread& thread : threads) thread.join();
}

}  // namespace qf::test
