#pragma once

#include <gmock/gmock.h>

#include "rtmfp/core/recv_flow.h"
#include "rtmfp/core/send_flow.h"
#include "rtmfp/core/session.h"
#include "support/rtmfp/leak_check.h"
#include "support/rtmfp/wire_peer.h"

namespace qf::rtmfp::sim {

/// A host whose user accepts flows and notes what happens.
class Endpoint final : public IAPIAdapter {
public:
    Endpoint(Network& network, const std::string& identity, const Sockaddr& address = {})
        : host(network, {.identity = identity, .api = this, .address = address}) {}

    Instance& instance() { return host.instance(); }

    Ref<SendFlow> openFlow(const Sockaddr& address, std::string_view metadata = "m", Priority priority = 3) {
        return instance().openFlow({&address, 1}, metadata, 1 << 20, priority, nullptr);
    }

    static Ref<WriteReceipt> write(SendFlow& flow, std::string_view message, WriteDeadlines deadlines = {}) {
        auto receipt = flow.write(asBytes(message), deadlines);
        if (receipt) receipt->setReportResult();
        return receipt;
    }

    void onRecvFlow(RecvFlow& flow) override {
        incoming.emplace_back(&flow);
        if (accepts) flow.accept(capacity, nullptr, mode);
    }
    void onRecvFlowMessage(RecvFlow& flow, void*, Bytes message, uint64_t, size_t) override {
        messages.emplace_back(asText(message));
        if (onMessage) onMessage(flow);
    }
    void onRecvFlowClosed(RecvFlow&, void*, RecvFlowEnd end) override {
        events.push_back(end == RecvFlowEnd::complete ? "complete" : "cut off");
    }
    void onSendFlowClosed(SendFlow&, void*, uint64_t code) override {
        events.push_back("closed " + std::to_string(code));
    }
    void onWriteResult(SendFlow&, void*, WriteReceipt& receipt, bool delivered) override {
        EXPECT_TRUE(results.emplace(Ref<WriteReceipt>(&receipt), delivered).second) << "reported twice";
    }
    void onUnmatchedIHello(Bytes, Bytes, const Sockaddr&, InterfaceID) override { events.push_back("unmatched hello"); }
    void onUnmatchedTag(Bytes, const Sockaddr&) override { events.push_back("unmatched tag"); }
    void onRecvFlowNotify(RecvFlow&, void*) override { events.push_back("moved"); }

    bool accepts = true;
    uint32_t capacity = 1 << 20;
    ReceiveMode mode = ReceiveMode::inOrder;
    std::function<void(RecvFlow&)> onMessage;

    std::vector<Ref<RecvFlow>> incoming;
    std::vector<std::string> messages;
    std::vector<std::string> events;
    std::map<Ref<WriteReceipt>, bool> results;

    /// Last, because its end still calls the user.
    Host host;
};

}  // namespace qf::rtmfp::sim
