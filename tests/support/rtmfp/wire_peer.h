// A peer without an instance: the test writes its packets by hand and reads the answers as text. Its framing shares no
// code with the engine's.

#pragma once

#include "support/rtmfp/simulator.h"

namespace qf::rtmfp::sim {

/// Bytes from hexadecimal digits; spaces are skipped.
Data hex(std::string_view digits);

/// The hexadecimal digits of a chunk with that type and payload.
std::string chunk(uint8_t type, std::string_view payloadDigits);

struct WirePacket {
    uint64_t arrival = 0;
    SessionID sessionID = 0;
    uint8_t flags = 0;
    /// The digits of the timestamp and of its echo.
    std::string times;
    /// Each as the digits of type and payload with a colon between: "41:beef".
    std::vector<std::string> chunks;
    /// What was added to the checksum.
    uint16_t keyValue = 0;
};

class WirePeer {
public:
    /// What this peer calls itself, its session and its key.
    static constexpr std::string_view kIdentity = "wire";
    static constexpr SessionID kSessionID = 0x04030201;
    static constexpr uint16_t kKeyValue = 0xabcd;

    /// Talks to `host`, in no time at all: it sets the network's delay to 0.
    WirePeer(Network& network, Host& host);
    ~WirePeer() { network_.listen(address_, nullptr); }

    const Sockaddr& address() const { return address_; }
    void moveTo(const Sockaddr& address);

    /// Seals a plain packet, sends it and lets the host react.
    void sendPlain(SessionID id, Bytes plain, uint16_t keyValue = 0);
    void sendStartup(std::string_view chunks, SessionID id = 0) { sendPlain(id, hex("03" + std::string(chunks))); }
    /// In the session, without a timestamp.
    void send(std::string_view chunks);

    /// What has arrived since it was last asked for, after waiting that long.
    std::vector<WirePacket> packets(Duration wait = 0);
    std::vector<std::string> chunks(Duration wait = 0);

    /// Opens a session to the host.
    void initiate();
    /// Answers the host's hello and keying.
    void respond();

    /// What the handshake has told of the host's end of the session.
    SessionID farSessionID = 0;
    uint16_t farKeyValue = 0;
    uint8_t mode = 0;

private:
    void receive(Bytes datagram);

    Network& network_;
    Host& host_;
    Sockaddr address_;
    std::vector<WirePacket> inbox_;
};

}  // namespace qf::rtmfp::sim
