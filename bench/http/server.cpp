/*
 * Runs a small HTTP server on loopback with one thread for each connection. `startServer` binds
 * and listens before it returns, then leaves accepting to a detached thread, which hands every
 * connection to `servePeer`. That calls `serveRequest` for one request after another until it
 * gives false, and then closes the socket. The connection threads share just the block of zeros,
 * which they read and do not write.
 */
#include "server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

constexpr size_t kBlockBytes = 1 << 20;
char zeros[kBlockBytes];

// Gives 0 when the label is missing, so a request without a Content-Length counts as one without a
// body. Parsing stops at the first character that is not a digit.
size_t numberAfter(const std::string& head, const std::string& label) {
    const size_t at = head.find(label);
    return at == std::string::npos ? 0 : std::strtoull(&head[at + label.size()], nullptr, 10);
}

/// Calls `move(at most so many bytes)` until `count` bytes have been moved.
bool moveAll(size_t count, auto move) {
    while (count > 0) {
        const ssize_t moved = move(std::min(count, kBlockBytes));
        // An error and a closed connection both end the transfer, and with it the connection.
        if (moved <= 0) return false;
        count -= static_cast<size_t>(moved);
    }
    return true;
}

bool serveRequest(int peer) {
    std::string request;
    while (request.find("\r\n\r\n") == std::string::npos) {
        char bytes[4096];
        const ssize_t count = recv(peer, bytes, sizeof bytes, 0);
        if (count <= 0) return false;
        request.append(bytes, static_cast<size_t>(count));
    }
    // The last recv may have read part of the body already. With a head of 150 bytes, a
    // Content-Length of 5000 and 4096 bytes received, 3946 belong to the body and 1054 are unread.
    const size_t unread = numberAfter(request, "Content-Length: ") - (request.size() - request.find("\r\n\r\n") - 4);
    // For TCP on Linux, MSG_TRUNC drops the bytes in the kernel, so no buffer is needed.
    if (!moveAll(unread, [&](size_t count) { return recv(peer, nullptr, count, MSG_TRUNC); })) return false;

    const size_t length = numberAfter(request, " /");
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
    // MSG_MORE lets the head share a segment with the body. Without a body nothing would follow to
    // push the head out, so the flag is left off.
    send(peer, head.data(), head.size(), MSG_NOSIGNAL | (length > 0 ? MSG_MORE : 0));
    return moveAll(length, [&](size_t count) { return send(peer, zeros, count, MSG_NOSIGNAL); });
}

void servePeer(int peer) {
    const int on = 1;
    setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    while (serveRequest(peer)) {
    }
    close(peer);
}

}  // namespace

int startServer() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    socklen_t size = sizeof address;
    // The port was left at 0, so the kernel picks a free one, and getsockname writes it into
    // `address`.
    if (bind(listener, generic, size) || listen(listener, SOMAXCONN) || getsockname(listener, generic, &size))
        std::abort();
    std::thread([listener] {
        for (;;) std::thread(servePeer, accept(listener, nullptr, nullptr)).detach();
    }).detach();
    return ntohs(address.sin_port);
}
