/*
 * Atomic operations for callers that keep their counters and pointers as plain integers and
 * pointers, done through std::atomic_ref with its default, sequentially consistent order. A cell
 * must be suitably aligned, and other threads may touch it at the same time only atomically.
 */
#include <atomic>

#include "quendal/dispatch.h"

void* QFMessaging_AtomicPointer_getCachedPointer(void** slot, void* (*make)(void* argument), void* argument,
                                                 void (*destroy)(void* argument, void* made)) {
    const std::atomic_ref<void*> cell(*slot);
    void* cached = cell;
    if (cached) return cached;

    // Several threads may get here together and each make an object. The first exchange wins; a
    // loser destroys its own and returns the winner's, which the failed exchange has put into
    // `cached`. If `make` gives null, the slot stays empty and the next call tries again.
    void* made = make(argument);
    if (cell.compare_exchange_strong(cached, made)) return made;
    destroy(argument, made);
    return cached;
}

uint64_t QFMessaging_AtomicId_generate() {
    static constinit std::atomic<uint64_t> lastId{0};
    // The first id is 1, so 0 can stand for no id.
    return ++lastId;
}

int64_t QFMessaging_AtomicAccumulator_adjust(int64_t* accumulator, int64_t delta) {
    // Gives the new value: 5 adjusted by -2 returns 3.
    return std::atomic_ref(*accumulator) += delta;
}

int64_t QFMessaging_AtomicAccumulator_value(int64_t* accumulator) {
    return std::atomic_ref(*accumulator);
}

uint32_t QFMessaging_AtomicCounter_increment(uint32_t* counter) {
    return ++std::atomic_ref(*counter);
}

uint32_t QFMessaging_AtomicCounter_decrement(uint32_t* counter) {
    return --std::atomic_ref(*counter);
}

uint32_t QFMessaging_AtomicCounter_incrementCheckZero(uint32_t* counter) {
    return QFMessaging_AtomicCounter_increment(counter);
}

uint32_t QFMessaging_AtomicCounter_decrementCheckZero(uint32_t* counter) {
    return QFMessaging_AtomicCounter_decrement(counter);
}

uint32_t QFMessaging_AtomicCounter_value(uint32_t* counter) {
    return std::atomic_ref(*counter);
}
