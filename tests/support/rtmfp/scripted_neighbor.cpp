/*
 * Plays the far end of a group session with raw bytes. The constructor opens the main flow and
 * runs the network until it is writable; flows opened later are return flows of one the member
 * opened. What the member says is filed by channel as hexadecimal text until a test takes it.
 */
#include "support/rtmfp/scripted_neighbor.h"

namespace qf::rtmfp::sim {
namespace {

constexpr uint32_t kCapacity = 1 << 20;

std::string metadataFor(Channel channel) {
    return "com.vexor.rtmfp.group/" + std::to_string(static_cast<uint32_t>(channel));
}

}  // namespace

Data fromHex(std::string_view text) {
    std::string digits(text);
    std::erase(digits, ' ');
    Data bytes;
    // An odd last digit makes a byte of its own: "abc" gives ab 0c.
    for (size_t i = 0; i < digits.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

ScriptedNeighbor::ScriptedNeighbor(Network& network, Member& member, const std::string& identity)
    : network_(network), host_(network, {.identity = identity, .api = this, .metadata = &metadata_}) {
    outgoing_[Channel::main] =
        host_.instance().openFlow({&member.host.address(), 1}, metadataFor(Channel::main), kCapacity, 3, nullptr);
    network_.runUntil([this] { return mainFlow().isWritable(); }, 10'000);
}

void ScriptedNeighbor::join() {
    Data message = makeMessage(MainMessage::join);
    appendOption(message, 0, asBytes(kGroupID));
    send(Channel::main, message);
    send(Channel::main, makeMessage(MainMessage::hello));
    take(Channel::main);
}

// Multicast data answers the member's multicast control flow, everything else its main flow. Null
// until the member has opened that flow, and write() then drops the message.
Ref<SendFlow> ScriptedNeighbor::open(Channel channel) {
    const Ref<RecvFlow> answered =
        incoming_[channel == Channel::multicastData ? Channel::multicastControl : Channel::main];
    if (!answered) return nullptr;
    Ref<SendFlow> flow = host_.instance().openReturnFlow(*answered, metadataFor(channel), kCapacity, 3, nullptr);
    if (flow) flow->setReturnFlowAssociation(*answered);
    return flow;
}

void ScriptedNeighbor::write(Channel channel, Bytes message) {
    if (!isOpen(channel)) outgoing_[channel] = open(channel);
    if (isOpen(channel)) outgoing_[channel]->write(message);
}

void ScriptedNeighbor::send(Channel channel, Bytes message) {
    write(channel, message);
    network_.runFor(kPause);
}

void ScriptedNeighbor::close(Channel channel) {
    dropFlow(outgoing_[channel]);
    network_.runFor(kPause);
}

Channel ScriptedNeighbor::channelOf(const RecvFlow& flow) {
    // Uses a separate adapter because the host's own, PlainMetadata, finds no group in any flow.
    // Metadata without a number counts as channel 0.
    return static_cast<Channel>(SimpleMetadataAdapter().parseGroupMetadata(flow.metadata()).value_or(0));
}

void ScriptedNeighbor::onRecvFlow(RecvFlow& flow) {
    // A newer flow on the same channel takes the place of the older one.
    incoming_[channelOf(flow)] = Ref<RecvFlow>(&flow);
    flow.accept(kCapacity, nullptr, ReceiveMode::inOrder);
}

void ScriptedNeighbor::onRecvFlowMessage(RecvFlow& flow, void*, Bytes message, uint64_t, size_t) {
    heard_[channelOf(flow)].push_back(toHex(message));
}

}  // namespace qf::rtmfp::sim
