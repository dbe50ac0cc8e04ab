/*
 * Speaks the wire format by hand. Outgoing chunks go through sendPlain, which adds the check
 * value, scrambles the session ID and runs the network; datagrams from the host are taken apart in
 * receive and wait in the inbox until packets() or chunks() empties it. initiate() and respond()
 * play either side of the handshake and store the session ID, key value and mode that send()
 * relies on, so one of them comes first.
 */
#include "support/rtmfp/wire_peer.h"

namespace qf::rtmfp::sim {
namespace {

// Ones' complement sum of big-endian 16-bit words, where an odd last byte is added unshifted: 01
// 02 03 gives 0102 + 03 = 0105, inverted fefa.
uint16_t checksum(Bytes bytes) {
    uint32_t sum = 0;
    for (size_t i = 0; i < bytes.size(); ++i) sum += i % 2 == 0 && i + 1 < bytes.size() ? bytes[i] << 8 : bytes[i];
    sum = (sum >> 16) + (sum & 0xffff);
    return static_cast<uint16_t>(~(sum + (sum >> 16)));
}

/// Scrambles the session ID at the front, or unscrambles it.
void scramble(Data& datagram) {
    // Bytes 4 to 11 are only read, so a second pass undoes the first.
    for (size_t i = 4; i < 12 && i < datagram.size(); ++i) datagram[i % 4] ^= datagram[i];
}

Data payloadOf(const std::vector<std::string>& chunks) {
    // Drops the type and colon, as in "70:". Throws if no chunk has come, which ends a failed
    // handshake here.
    return hex(chunks.at(0).substr(3));
}

}  // namespace

Data hex(std::string_view digits) {
    std::string packed(digits);
    std::erase(packed, ' ');
    Data bytes;
    for (size_t i = 0; i < packed.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(packed.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Type 0x10 with "00 61" gives 1000020061. The length field keeps only the low 16 bits of the
// size.
std::string chunk(uint8_t type, std::string_view payloadDigits) {
    const Data payload = hex(payloadDigits);
    Data header{type};
    appendBigEndian16(header, static_cast<uint16_t>(payload.size()));
    return toHex(header) + toHex(payload);
}

WirePeer::WirePeer(Network& network, Host& host) : network_(network), host_(host) {
    network.conditions.delay = 0;
    moveTo(network.newAddress());
}

void WirePeer::moveTo(const Sockaddr& address) {
    network_.listen(std::exchange(address_, address), nullptr);
    network_.listen(address, [this](const Datagram& datagram) { receive(datagram.bytes); });
}

void WirePeer::sendPlain(SessionID id, Bytes plain, uint16_t keyValue) {
    Data datagram;
    appendLittleEndian32(datagram, id);
    appendBytes(datagram, plain);
    // The sum wraps at 16 bits: checksum fefa with key value abcd is sent as aac7.
    appendBigEndian16(datagram, static_cast<uint16_t>(checksum(plain) + keyValue));
    scramble(datagram);
    network_.send({address_, host_.address(), datagram});
    // With no delay on the network, the host's immediate answers are in the inbox on return.
    network_.runFor(0);
}

void WirePeer::send(std::string_view chunks) {
    Data plain{mode};
    appendBytes(plain, hex(chunks));
    sendPlain(farSessionID, plain, farKeyValue);
}

void WirePeer::receive(Bytes datagram) {
    Data bytes = toData(datagram);
    scramble(bytes);
    ByteReader in(bytes);
    WirePacket packet{network_.elapsed(), in.littleEndian<uint32_t>().value()};
    const Bytes plain = in.take(in.remaining() - 2).value();
    // Subtracting the checksum leaves the key value, so a mismatch is not rejected but shows up as
    // an unexpected keyValue.
    packet.keyValue = static_cast<uint16_t>(in.bigEndian<uint16_t>().value() - checksum(plain));

    in = ByteReader(plain);
    packet.flags = in.byte().value();
    // Either flag stands for two bytes, so flags 0x0c mean four.
    packet.times = toHex(in.take((packet.flags & 0x08 ? 2 : 0) + (packet.flags & 0x04 ? 2 : 0)).value());
    while (const auto type = in.take(1)) {
        packet.chunks.push_back(toHex(*type) + ":" + toHex(in.take(in.bigEndian<uint16_t>().value()).value()));
    }
    inbox_.push_back(std::move(packet));
}

std::vector<WirePacket> WirePeer::packets(Duration wait) {
    network_.runFor(wait);
    return std::exchange(inbox_, {});
}

std::vector<std::string> WirePeer::chunks(Duration wait) {
    std::vector<std::string> all;
    for (const WirePacket& packet : packets(wait)) all.insert(all.end(), packet.chunks.begin(), packet.chunks.end());
    return all;
}

void WirePeer::initiate() {
    sendStartup(chunk(0x30, "00 77"));
    const Data hello = payloadOf(chunks());
    // A one-byte length and the cookie after it, copied back together.
    const std::string cookieField = toHex(Bytes(hello).subspan(2, 1 + hello.at(2)));
    // The digits spell out kSessionID in little-endian order, the length of kIdentity, and
    // kKeyValue; they must change along with those constants.
    sendStartup(chunk(0x38, "01020304" + cookieField + "04" + toHex(asBytes(kIdentity)) + "02abcd 58"));

    const Data keying = payloadOf(chunks());
    farSessionID = ByteReader(keying).littleEndian<uint32_t>().value();
    farKeyValue = static_cast<uint16_t>(keying.at(5) << 8 | keying.at(6));
    mode = 1;
}

void WirePeer::respond() {
    const Data hello = payloadOf(chunks());
    // The hello ends in a 16-byte tag, which goes back behind its length, 0x10.
    sendStartup(chunk(0x70, "10" + toHex(Bytes(hello).last(16)) + "01cc" + toHex(asBytes(kIdentity))));

    const Data keying = payloadOf(chunks());
    farSessionID = ByteReader(keying).littleEndian<uint32_t>().value();
    // Here the key value is the two bytes before the last one, whereas initiate() reads it at a
    // fixed offset.
    farKeyValue = ByteReader(Bytes(keying).last(3)).bigEndian<uint16_t>().value();
    mode = 2;
    // Goes to the host's new session ID, but still with key value 0, like the other startup
    // packets.
    sendStartup(chunk(0x78, "01020304 02abcd 58"), farSessionID);
}

}  // namespace qf::rtmfp::sim
