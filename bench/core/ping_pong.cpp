// The yardstick of messaging: two threads that take turns over a mutex and a condition variable, and do nothing else.

#include <hx/kernel.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "quendal/export.h"

namespace {

/// `PingPong(roundTrips)`
int pingPong_L(lua_State* L) {
    const lua_Integer roundTrips = luaL_checkinteger(L, 1);
    std::mutex mutex;
    std::condition_variable turnChanged;
    int turn = 0;

    const auto play = [&](int player) {
        for (lua_Integer trip = 0; trip < roundTrips; ++trip) {
            std::unique_lock lock(mutex);
            turnChanged.wait(lock, [&] { return turn == player; });
            turn = 1 - player;
            lock.unlock();
            turnChanged.notify_one();
        }
    };
    std::thread opponent(play, 1);
    play(0);
    opponent.join();
    return 0;
}

}  // namespace

QF_API int luaopen_PingPong(lua_State* L) {
    lua_pushcfunction(L, pingPong_L);
    return 1;
}
