// The yardsticks of the transport: two threads that exchange datagrams on loopback, and do nothing else.

#include <arpa/inet.h>
#include <hx/kernel.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "quendal/export.h"

namespace {

using Clock = std::chrono::steady_clock;

// Also the size of each socket's buffer, so no datagram here may be longer.
constexpr size_t kStreamDatagram = 1200;
constexpr size_t kEchoDatagram = 100;

// A UDP socket on loopback with a port and a buffer of its own. Another thread may send to it
// while its owner uses it, because `sendTo` reads only the other's address, which stays fixed
// after construction.
class Socket {
public:
    Socket() {
        socklen_t length = sizeof address_;
        bind(descriptor_, reinterpret_cast<sockaddr*>(&address_), length);
        // Port 0 made the kernel choose a port in `bind`. Reading it back gives `sendTo` an
        // address to aim at.
        getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address_), &length);
    }
    ~Socket() { close(descriptor_); }

    void sendTo(const Socket& other, size_t length) {
        sendto(descriptor_, buffer_, length, 0, reinterpret_cast<const sockaddr*>(&other.address_), sizeof address_);
    }
    void receive() { recv(descriptor_, buffer_, sizeof buffer_, 0); }

private:
    int descriptor_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address_{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    char buffer_[kStreamDatagram] = {};
};

int pushSecondsSince(lua_State* L, Clock::time_point start) {
    lua_pushnumber(L, std::chrono::duration<double>(Clock::now() - start).count());
    return 1;
}

/// `stream(bytes)` gives the seconds until that many have arrived.
int stream_L(lua_State* L) {
    // Whole datagrams only: 1,000,000 bytes make 833 datagrams, or 999,600 bytes.
    const auto count = static_cast<size_t>(luaL_checknumber(L, 1)) / kStreamDatagram;
    Socket sender, receiver;
    // The sender does not count but floods until told to stop. Datagrams dropped at a full receive
    // buffer are thus made up for by later ones.
    std::atomic<bool> enough{false};
    const auto start = Clock::now();
    // Declared after the sockets and the flag, so it is joined before they are destroyed.
    const std::jthread flood([&] {
        while (!enough) sender.sendTo(receiver, kStreamDatagram);
    });
    for (size_t i = 0; i < count; ++i) receiver.receive();
    // Must come before the return, where the destructor of `flood` waits for the thread to end.
    enough = true;
    // The clock is read before `flood` is joined, so the join is not part of the figure.
    return pushSecondsSince(L, start);
}

/// `echo(roundTrips)` gives the seconds that they took.
int echo_L(lua_State* L) {
    const lua_Integer count = luaL_checkinteger(L, 1);
    Socket client, server;
    const auto start = Clock::now();
    // Both sides run the same number of turns, and the client waits for each answer before it
    // sends again. At most one datagram is under way at a time.
    const std::jthread answering([&] {
        for (lua_Integer i = 0; i < count; ++i) {
            server.receive();
            server.sendTo(client, kEchoDatagram);
        }
    });
    for (lua_Integer i = 0; i < count; ++i) {
        client.sendTo(server, kEchoDatagram);
        client.receive();
    }
    return pushSecondsSince(L, start);
}

const luaL_Reg kFunctions[] = {{"stream", stream_L}, {"echo", echo_L}, {}};

}  // namespace

QF_API int luaopen_BareUdp(lua_State* L) {
    lua_newtable(L);
    luaL_register(L, nullptr, kFunctions);
    return 1;
}
