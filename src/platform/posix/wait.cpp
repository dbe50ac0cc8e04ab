/*
 * Waits on descriptors with poll and builds a wake-up from an eventfd counter. Each watch becomes
 * the poll entry of the same index, through which its result is copied back. A thread that watches
 * a WakeUp's descriptor for reading is woken by `signal`, and must call `clear` or its next wait
 * ends at once.
 */
#include "platform/wait.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/posix/system_call.h"

namespace qf::platform {
namespace {

short eventsFor(Readiness readiness) {
    switch (readiness) {
        case Readiness::readable: return POLLIN;
        case Readiness::writable: return POLLOUT;
        case Readiness::exception: return POLLPRI;
    }
    return 0;
}

int millisecondsFor(std::optional<std::chrono::milliseconds> timeout) {
    // poll takes a negative number as "for ever", so a negative timeout becomes 0. One beyond
    // INT_MAX is cut to about 24.8 days.
    return timeout ? static_cast<int>(std::clamp<int64_t>(timeout->count(), 0, INT_MAX)) : -1;
}

}  // namespace

Result<size_t> waitForDescriptors(std::span<Watch> watches, std::optional<std::chrono::milliseconds> timeout) {
    std::vector<pollfd> entries;
    entries.reserve(watches.size());
    for (Watch& watch : watches) {
        // Reset before polling, so a wait that fails or is interrupted leaves no result of an
        // earlier one.
        watch.ready = watch.broken = false;
        entries.push_back({watch.descriptor, eventsFor(watch.wanted), 0});
    }

    const int count = poll(entries.data(), entries.size(), millisecondsFor(timeout));
    if (count < 0) return errno == EINTR ? Result<size_t>(0) : lastError();
    for (size_t i = 0; i < watches.size(); ++i) {
        if (entries[i].revents & POLLNVAL) return std::errc::bad_file_descriptor;
        // poll reports errors and hang-ups unasked, so any event counts, not just the wanted one.
        watches[i].ready = entries[i].revents != 0;
        watches[i].broken = entries[i].revents & (POLLERR | POLLHUP);
    }
    return static_cast<size_t>(count);
}

Result<WakeUp> WakeUp::create() {
    Descriptor descriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!descriptor) return lastError();
    return WakeUp(std::move(descriptor));
}

void WakeUp::signal() const {
    // Adds 1 to the counter. If the counter were full the write would fail, but the descriptor
    // would be readable already.
    eventfd_write(descriptor(), 1);
}

void WakeUp::clear() const {
    eventfd_t pending = 0;
    // One read takes the whole counter and sets it to 0, so five signals need one clear. At 0 the
    // read fails at once, which does no harm.
    eventfd_read(descriptor(), &pending);
}

}  // namespace qf::platform
