/*
 * Brings a host into a chosen handshake or session state, then feeds it arbitrary packets. The
 * constructor steers a WirePeer through as much of the handshake as the state needs, and send()
 * delivers the same bytes to the session and to the startup handler. Received messages are echoed
 * on return flows, so input exercises the sending side too.
 */
#pragma once

#include "rtmfp/core/recv_flow.h"
#include "rtmfp/core/send_flow.h"
#include "support/rtmfp/wire_peer.h"

namespace qf::rtmfp::sim {

/// An echo server with one session in a chosen state, and a peer that can send it anything with a valid check value.
class Target final : private IAPIAdapter {
public:
    // kStateCount has to be kept equal to the number of states here.
    enum class State { opening, keying, openAsInitiator, openAsResponder, closing, closedByPeer };
    static constexpr size_t kStateCount = 6;

    explicit Target(State state) {
        peer_.sendStartup(chunk(0x30, "00 77"));
        // Skips the type, the colon and two payload bytes, then takes 37 bytes, from the place
        // where WirePeer::initiate() cuts its cookie field.
        cookieField_ = peer_.chunks().at(0).substr(7, 74);
        // Comes before openFlow, so that a session with the peer already exists by then.
        if (state == State::openAsResponder) peer_.initiate();
        const auto flow = host.instance().openFlow({&peer_.address(), 1}, "m", 65536, 3, nullptr);

        if (state == State::opening || state == State::keying) {
            tag_ = peer_.chunks().at(0).substr(5);
            if (state == State::keying) peer_.sendStartup(chunk(0x70, "10" + tag_ + "01cc 77697265"));
            return;
        }
        if (state != State::openAsResponder) peer_.respond();
        flow->write(Data(10'000));
        peer_.send(chunk(0x10, "90 09 01 01 02006d 00 61"));
        if (state == State::closing) flow->session()->close(CloseReason::local);
        if (state == State::closedByPeer) peer_.send(chunk(0x0c, ""));
    }

    /// To the session, and to the startup handler.
    void send(Bytes plain) {
        constexpr SessionID kFirstSession = 2;
        peer_.sendPlain(kFirstSession, plain, peer_.farKeyValue);
        peer_.sendPlain(kNoSessionID, plain);
        // Empties the inbox, so answers do not pile up over many calls.
        peer_.packets();
    }

    /// Digits that the server has given out.
    const std::string& tag() const { return tag_; }
    const std::string& cookieField() const { return cookieField_; }

    // Declared first, hence destroyed last: the host and the peer both unregister from it in their
    // destructors.
    Network network;
    Host host{network, {.identity = "target", .api = this}};

private:
    void onRecvFlow(RecvFlow& flow) override {
        flow.accept(4096, nullptr, flow.flowID() % 2 ? ReceiveMode::inOrder : ReceiveMode::onArrival);
    }

    void onRecvFlowMessage(RecvFlow& flow, void*, Bytes message, uint64_t, size_t) override {
        if (const auto reply = flow.instance().openReturnFlow(flow, "echo", 65536, 5, nullptr)) {
            reply->write(message, {.afterQueueing = 1000})->setReportResult();
            reply->close();
        }
        // An empty message is echoed before its flow is closed.
        if (message.empty()) flow.close();
    }

    WirePeer peer_{network, host};
    std::string tag_ = std::string(32, '0');
    std::string cookieField_;
};

}  // namespace qf::rtmfp::sim
