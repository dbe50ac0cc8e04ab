// A network for RTMFP instances: one thread and a virtual clock that jumps from event to event. A seed decides every
// delay, loss and random byte.

#pragma once

#include <functional>
#include <map>
#include <memory>

#include "rtmfp/core/instance.h"
#include "rtmfp/core/null_crypto_adapter.h"
#include "rtmfp/core/simple_metadata_adapter.h"

namespace qf::rtmfp::sim {

class Host;

/// "10.0.0.1:1935" or "[::1]:1935".
Sockaddr address(std::string_view text);

struct Datagram {
    Sockaddr source;
    Sockaddr destination;
    Data bytes;
};

struct Conditions {
    Duration delay = 10;
    /// Up to this much more for each datagram, which reorders them.
    Duration jitter = 0;
    double loss = 0;
    double duplication = 0;
};

/// A slow link with a queue in front, which drops what it cannot hold.
struct Bottleneck {
    uint32_t bytesPerSecond = 0;
    uint32_t queueBytes = 0;
};

/// SIMULATOR_SEED, or 1 when it is not set. A test that holds for one seed only is at fault, so runs over other seeds
/// show it.
uint64_t seedFromEnvironment();

class Network final : public IRandomProvider {
public:
    explicit Network(uint64_t seed = seedFromEnvironment(), Time start = 1'000'000)
        : randomState_(seed), start_(start) {}

    Time now() const { return start_ + static_cast<Time>(elapsed()); }
    /// Milliseconds since the start.
    uint64_t elapsed() const { return microseconds_ / 1000; }

    void after(Duration delay, std::function<void()> event) {
        at(microseconds_ + uint64_t{delay} * 1000, std::move(event));
    }
    void runFor(Duration duration);
    /// Stops as soon as `done` holds, which is asked after every event. False when `limit` passed first.
    bool runUntil(const std::function<bool()>& done, Duration limit);

    void send(const Datagram& datagram);
    /// Datagrams for that address go to `receiver`; an empty one frees the address.
    void listen(const Sockaddr& address, std::function<void(const Datagram&)> receiver);
    /// All that is sent to that address passes through the link; one of 0 bytes a second takes the link away.
    void throttle(const Sockaddr& destination, Bottleneck bottleneck);
    /// An address that has not been given out before.
    Sockaddr newAddress();

    uint64_t random();
    /// From 0 up to, but not including, 1.
    double randomFraction() { return static_cast<double>(random() >> 11) * 0x1p-53; }
    bool getRandomBytes(std::span<uint8_t> out) override;

    Conditions conditions;
    /// Sees every datagram as it is sent, and drops it by answering false: for partitions, blackouts and counting.
    std::function<bool(const Datagram&)> filter;

private:
    struct Link {
        Bottleneck bottleneck;
        uint64_t busyUntil = 0;
    };

    void at(uint64_t microseconds, std::function<void()> event) { events_.emplace(microseconds, std::move(event)); }
    /// When the datagram has left the bottleneck, unless it found the queue full.
    std::optional<uint64_t> departure(const Datagram& datagram);

    uint64_t randomState_;
    Time start_;
    uint64_t microseconds_ = 0;
    uint32_t addressCount_ = 0;
    std::multimap<uint64_t, std::function<void()>> events_;
    std::map<Sockaddr, std::function<void(const Datagram&)>> receivers_;
    std::map<Sockaddr, Link> links_;
};

struct HostOptions {
    /// For the null profile with the network's random bytes, unless `crypto` is given.
    std::string identity;
    /// These outlive the host. By default every flow is rejected, and metadata is plain text.
    IAPIAdapter* api = nullptr;
    ICryptoAdapter* crypto = nullptr;
    IMetadataAdapter* metadata = nullptr;
    /// By default a new one.
    Sockaddr address;
};

/// An instance with one socket on the network, which must outlive it. Destroying a host is the sudden death of a peer.
class Host final : private IPlatformAdapter {
public:
    Host(Network& network, const HostOptions& options);
    ~Host() override;

    Instance& instance() { return *instance_; }
    const Sockaddr& address() const { return address_; }
    bool shutdownComplete() const { return shutdownComplete_; }

    /// Gives the socket another address without the instance's knowing, as a NAT does.
    void moveTo(const Sockaddr& address);

private:
    Time getCurrentTime() override { return network_.now(); }
    void onTimersChanged() override;
    void doLater() override;
    void notifyWhenInterfaceWritable(PlatformInterfaceID) override;
    void writePacket(Bytes datagram, const Sockaddr& destination, PlatformInterfaceID) override;
    void onShutdownComplete() override { shutdownComplete_ = true; }

    /// An event that is skipped if the host has gone by then.
    void later(Duration delay, std::function<void()> event);

    Network& network_;
    Sockaddr address_;
    IAPIAdapter defaultAPI_;
    NullCryptoAdapter defaultCrypto_;
    SimpleMetadataAdapter defaultMetadata_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    uint64_t latestWakeUp_ = 0;
    bool writeScheduled_ = false;
    bool shutdownComplete_ = false;
    InterfaceID interface_ = kNoNode;
    std::unique_ptr<Instance> instance_;
};

}  // namespace qf::rtmfp::sim
