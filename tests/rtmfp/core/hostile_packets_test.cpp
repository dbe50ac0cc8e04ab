/*
 * Feeds damaged packets to a target in each of its states and then checks that it still serves a
 * new client. For every state and chunk kind a new target is built, its well-formed body is cut at
 * each length and altered at each byte, and every variant is sent in modes 1, 2 and 3. The bodies
 * are built per target because they carry its own tag and cookie.
 */
#include "endpoint.h"
#include "support/rtmfp/target.h"

namespace qf::rtmfp::sim {
namespace {

/// One packet body for each kind of chunk.
std::vector<Data> wellFormedChunks(const Target& target) {
    // Starts flow 9 with two options and the bytes "ab". It is reused because a 0x11 chunk
    // continues the data chunk before it, and because the fragment pair at the end needs a chunk
    // to wrap.
    const std::string tag = "10" + target.tag(), data = chunk(0x10, "90 09 05 04 02006d 020a02 00 6162");
    std::vector<Data> all;
    for (const std::string& digits : {
             chunk(0x01, "00"),
             chunk(0x41, "00 01000000 01020304"),
             chunk(0x0c, ""),
             chunk(0x4c, ""),
             chunk(0x0f, "00 02 0a000009 0001 77"),
             data + chunk(0x11, "21 63"),
             chunk(0x18, "09"),
             chunk(0x50, "02 40 01 05"),
             chunk(0x51, "02 00 00 00 01"),
             chunk(0x5e, "02 07"),
             chunk(0x30, "00 77"),
             chunk(0x38, "01020304" + target.cookieField() + "04 77697265 021111 58"),
             chunk(0x70, tag + "01cc 77697265"),
             chunk(0x71, tag + "02 0a000009 0001"),
             chunk(0x78, "01020304 02abcd 58"),
             chunk(0x79, "01cc dd"),
             chunk(0x7f, "80 01 00 01") + chunk(0x7f, "00 01 01" + data),
         }) {
        all.push_back(hex(digits));
    }
    return all;
}

// Needs a new handshake and then a message back, each within a second, so a target that merely
// survives without answering fails.
void expectStillServing(Target& target) {
    Endpoint client(target.network, "client");
    const auto flow = client.openFlow(target.host.address());
    ASSERT_TRUE(target.network.runUntil([&] { return flow->isWritable(); }, 1000));
    Endpoint::write(*flow, "echo");
    EXPECT_TRUE(target.network.runUntil([&] { return !client.messages.empty(); }, 1000));
}

TEST(HostilePackets, NeverStopAnInstanceInAnyState) {
    const size_t kinds = wellFormedChunks(Target(Target::State::opening)).size();
    for (size_t state = 0; state < Target::kStateCount; ++state) {
        for (size_t kind = 0; kind < kinds; ++kind) {
            SCOPED_TRACE("state " + std::to_string(state) + ", chunk " + std::to_string(kind));
            // Declared before the target so that it is destroyed after it, when everything the
            // target owned should be gone.
            const LeakCheck leakCheck;
            Target target(static_cast<Target::State>(state));
            const Data chunks = wellFormedChunks(target)[kind];
            const auto sendEverywhere = [&](const Data& body) {
                for (const uint8_t mode : {1, 2, 3}) {
                    Data plain{mode};
                    appendBytes(plain, body);
                    target.send(plain);
                }
            };

            for (size_t length = kChunkHeaderLength; length <= chunks.size(); ++length) {
                Data cut = toData(Bytes(chunks).first(length));
                // Lowers the first chunk's length to what is left, so that the cut falls inside
                // its fields rather than leaving a chunk that overruns the packet. For the
                // five-byte hello, the lengths 3, 4 and 5 give 0, 1 and 2. Once the cut lies in a
                // second chunk, the first keeps its own length.
                cut[2] = std::min(cut[2], static_cast<uint8_t>(length - kChunkHeaderLength));
                sendEverywhere(cut);
            }
            for (size_t position = 0; position < chunks.size(); ++position) {
                for (const uint8_t value : {0x00, 0x7f, 0x80, 0xff}) {
                    Data mutated = chunks;
                    mutated[position] = value;
                    sendEverywhere(mutated);
                }
                // Lets timers run between mutations, so later ones also meet whatever state the
                // earlier ones caused.
                target.network.runFor(50);
            }
            expectStillServing(target);
        }
    }
}

}  // namespace
}  // namespace qf::rtmfp::sim
