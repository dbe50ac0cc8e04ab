/*
 * Wraps a datagram socket's system calls, with NativeAddress translating between SocketAddress and
 * the system's address structures in both directions. `bind` creates the socket and the other
 * methods work on its descriptor. As the socket is non-blocking, receiving with nothing waiting,
 * or sending into a full buffer, returns an error at once.
 */
#include "platform/udp_socket.h"

#include "platform/posix/native_address.h"
#include "platform/posix/system_call.h"

namespace qf::platform {

Result<UdpSocket> UdpSocket::bind(const SocketAddress& address) {
    const NativeAddress native(address);
    Descriptor descriptor(socket(native.any.sa_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    // The returned error is built before `descriptor` is destroyed, so closing the socket cannot
    // disturb errno first.
    if (!descriptor || ::bind(descriptor.get(), &native.any, native.length) != 0) return lastError();
    return UdpSocket(std::move(descriptor));
}

Result<SocketAddress> UdpSocket::localAddress() const {
    NativeAddress native;
    // After a bind to port 0, this is how the chosen port becomes known.
    if (getsockname(descriptor(), &native.any, &native.length) != 0) return lastError();
    return native.portable();
}

std::error_code UdpSocket::send(std::span<const uint8_t> bytes, const SocketAddress& destination) const {
    const NativeAddress native(destination);
    const ssize_t sent = sendto(descriptor(), bytes.data(), bytes.size(), 0, &native.any, native.length);
    // An empty datagram is sent with a result of 0, which is a success.
    return sent < 0 ? lastError() : std::error_code();
}

Result<UdpSocket::Datagram> UdpSocket::receive(std::span<uint8_t> buffer) const {
    NativeAddress native;
    // MSG_TRUNC gives the datagram's true length, without which a cut one would pass for whole.
    const ssize_t length = recvfrom(descriptor(), buffer.data(), buffer.size(), MSG_TRUNC, &native.any, &native.length);
    if (length < 0) return lastError();
    if (static_cast<size_t>(length) > buffer.size()) return std::errc::message_size;
    return Datagram{static_cast<size_t>(length), native.portable()};
}

}  // namespace qf::platform
