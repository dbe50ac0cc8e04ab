/*
 * Moves datagrams between RTMFP instances by way of one time-ordered event queue. A host's packet
 * enters Network::send, which may drop, delay or double it and queues its delivery to whoever
 * listens at the destination by then. Host turns its instance's wishes for timers, work and
 * writing into events on the same queue, so time passes only while runFor or runUntil is running.
 */
#include "support/rtmfp/simulator.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qf::rtmfp::sim {

Sockaddr address(std::string_view text) {
    Sockaddr result;
    result.setFromPresentation(text);
    return result;
}

uint64_t seedFromEnvironment() {
    const char* text = std::getenv("SIMULATOR_SEED");
    if (!text || !*text) return 1;
    uint64_t seed = 0;
    const char* end = text + std::strlen(text);
    // The whole text has to be a number that fits 64 bits: "12x" stops at the x and aborts.
    if (const auto [stop, error] = std::from_chars(text, end, seed); error != std::errc() || stop != end) {
        std::fprintf(stderr, "SIMULATOR_SEED is not a number: %s\n", text);
        std::abort();
    }
    return seed;
}

void Network::throttle(const Sockaddr& destination, Bottleneck bottleneck) {
    if (bottleneck.bytesPerSecond == 0) {
        links_.erase(destination);
    } else {
        // Setting a link anew also clears its busyUntil, so the backlog is forgotten; datagrams
        // already queued keep their times.
        links_[destination] = {bottleneck};
    }
}

void Network::runFor(Duration duration) {
    runUntil([] { return false; }, duration);
}

bool Network::runUntil(const std::function<bool()>& done, Duration limit) {
    const uint64_t end = microseconds_ + uint64_t{limit} * 1000;
    while (!done()) {
        // Events due exactly at the end still run, so runFor(0) runs all that is due now,
        // including what those events add without delay. The clock then lands on the end even if
        // nothing happened.
        if (events_.empty() || events_.begin()->first > end) {
            microseconds_ = end;
            return false;
        }
        // Taken out before it runs, because an event may add others. Those with equal times run in
        // the order they were added.
        const auto event = events_.extract(events_.begin());
        microseconds_ = event.key();
        event.mapped()();
    }
    return true;
}

std::optional<uint64_t> Network::departure(const Datagram& datagram) {
    const auto entry = links_.find(datagram.destination);
    if (entry == links_.end()) return microseconds_;

    Link& link = entry->second;
    const auto timeFor = [&](uint64_t bytes) { return bytes * 1'000'000 / link.bottleneck.bytesPerSecond; };
    const uint64_t start = std::max(link.busyUntil, microseconds_);
    // The queue is measured as waiting time, without the new datagram's own size. At 1000 bytes a
    // second and a queue of 500, a wait of up to 500,000 microseconds is accepted; 100 bytes then
    // keep the link busy for 100,000 more.
    if (start - microseconds_ > timeFor(link.bottleneck.queueBytes)) return std::nullopt;
    return link.busyUntil = start + timeFor(datagram.bytes.size());
}

void Network::send(const Datagram& datagram) {
    if (filter && !filter(datagram)) return;
    const auto sent = departure(datagram);
    // Loss is decided after the bottleneck, so a lost datagram has still used up its time on the
    // link.
    if (!sent || randomFraction() < conditions.loss) return;

    for (int copies = randomFraction() < conditions.duplication ? 2 : 1; copies > 0; --copies) {
        // Each copy draws its own jitter, so the second may arrive first.
        const double delay = conditions.delay + conditions.jitter * randomFraction();
        at(*sent + static_cast<uint64_t>(delay * 1000), [this, datagram] {
            const auto entry = receivers_.find(datagram.destination);
            // Calls a copy, since the receiver may call listen() for its own address and so
            // destroy the stored function while it runs.
            if (entry != receivers_.end()) std::function(entry->second)(datagram);
        });
    }
}

void Network::listen(const Sockaddr& address, std::function<void(const Datagram&)> receiver) {
    receivers_.erase(address);
    if (receiver) receivers_.emplace(address, std::move(receiver));
}

Sockaddr Network::newAddress() {
    const uint32_t number = ++addressCount_;
    return address("10.0." + std::to_string(number >> 8) + "." + std::to_string(number & 0xff) + ":1935");
}

/// SplitMix64, for which any seed is good.
uint64_t Network::random() {
    uint64_t value = randomState_ += 0x9e3779b97f4a7c15;
    value = (value ^ value >> 30) * 0xbf58476d1ce4e5b9;
    value = (value ^ value >> 27) * 0x94d049bb133111eb;
    return value ^ value >> 31;
}

bool Network::getRandomBytes(std::span<uint8_t> out) {
    for (uint8_t& byte : out) byte = static_cast<uint8_t>(random());
    return true;
}

Host::Host(Network& network, const HostOptions& options)
    : network_(network), defaultCrypto_(options.identity, network) {
    instance_ = std::make_unique<Instance>(
        static_cast<IPlatformAdapter&>(*this), options.api ? *options.api : defaultAPI_,
        options.crypto ? *options.crypto : defaultCrypto_, options.metadata ? *options.metadata : defaultMetadata_);
    interface_ = instance_->addInterface(0);
    moveTo(options.address == Sockaddr() ? network.newAddress() : options.address);
    onTimersChanged();
}

// The flag is cleared first, so that queued events do nothing and a timer change during the
// instance's teardown schedules nothing.
Host::~Host() {
    *alive_ = false;
    network_.listen(address_, nullptr);
    instance_.reset();
}

void Host::moveTo(const Sockaddr& address) {
    network_.listen(std::exchange(address_, address), nullptr);
    network_.listen(address, [this](const Datagram& datagram) {
        instance_->onReceivePacket(datagram.bytes, datagram.source, interface_);
    });
}

void Host::later(Duration delay, std::function<void()> event) {
    // The event shares ownership of the flag, which can therefore be read after the host is gone.
    network_.after(delay, [alive = alive_, action = std::move(event)] {
        if (*alive) action();
    });
}

void Host::onTimersChanged() {
    if (!*alive_) return;
    // Queued events cannot be withdrawn, so each carries a number and only the latest acts: after
    // two calls, wake-up 1 returns at once and wake-up 2 fires the timers and schedules the next.
    later(instance_->howLongToSleep(), [this, wakeUp = ++latestWakeUp_] {
        if (wakeUp != latestWakeUp_) return;
        instance_->fireDueTimers();
        onTimersChanged();
    });
}

void Host::doLater() {
    later(0, [this] { instance_->doWork(); });
}

void Host::notifyWhenInterfaceWritable(PlatformInterfaceID id) {
    if (std::exchange(writeScheduled_, true)) return;
    later(0, [this, id] {
        // Cleared before the call, so that a request made during it is not swallowed.
        writeScheduled_ = false;
        if (instance_->onInterfaceWritable(interface_) == SendResult::sentAndHasMore) notifyWhenInterfaceWritable(id);
    });
}

void Host::writePacket(Bytes datagram, const Sockaddr& destination, PlatformInterfaceID) {
    network_.send({address_, destination, toData(datagram)});
}

}  // namespace qf::rtmfp::sim
