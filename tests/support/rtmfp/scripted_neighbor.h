#pragma once

#include "support/rtmfp/group_member.h"

namespace qf::rtmfp::sim {

/// The number in a group flow's metadata.
enum class Channel : uint32_t {
    multicastControl = 17,
    multicastData = 18,
    control = 21,
    postingControl = 24,
    postingData = 25,
    main = 28,
    direct = 29,
};

/// Pairs of digits; spaces are ignored.
Data fromHex(std::string_view text);

/// A peer without a group layer, which says to one member whatever bytes it is given and notes the answers. Unless
/// noted, its operations let the network run until those have come.
class ScriptedNeighbor final : private IAPIAdapter {
public:
    static constexpr Duration kPause = 50;

    ScriptedNeighbor(Network& network, Member& member, const std::string& identity = "peer");

    /// Joins a group that has no key, and forgets what it has heard so far.
    void join();
    /// Opens the channel if need be, and does not wait.
    void write(Channel channel, Bytes message);
    void send(Channel channel, Bytes message);
    void send(Channel channel, std::string_view hex) { send(channel, fromHex(hex)); }
    /// The next message opens a new flow.
    void close(Channel channel);

    /// The main flow, once it has a session.
    SendFlow& mainFlow() { return *outgoing_[Channel::main]; }
    bool isOpen(Channel channel) { return outgoing_[channel] && outgoing_[channel]->isOpen(); }
    /// What has come on that channel since the last time, in hexadecimal.
    std::vector<std::string> take(Channel channel) { return std::exchange(heard_[channel], {}); }
    const Sockaddr& address() const { return host_.address(); }

private:
    class PlainMetadata final : public SimpleMetadataAdapter {
        std::optional<uint32_t> parseGroupMetadata(std::string_view) override { return std::nullopt; }
    };

    static Channel channelOf(const RecvFlow& flow);
    Ref<SendFlow> open(Channel channel);
    void onRecvFlow(RecvFlow& flow) override;
    void onRecvFlowMessage(RecvFlow& flow, void*, Bytes message, uint64_t, size_t) override;

    Network& network_;
    PlainMetadata metadata_;
    std::map<Channel, Ref<SendFlow>> outgoing_;
    std::map<Channel, Ref<RecvFlow>> incoming_;
    std::map<Channel, std::vector<std::string>> heard_;
    Host host_;
};

}  // namespace qf::rtmfp::sim
