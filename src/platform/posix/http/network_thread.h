#pragma once

#include <chrono>
#include <memory>
#include <system_error>

#include "platform/http/curl.h"

namespace qf::platform {

/// Work for the network thread, which alone calls these functions and never from inside a callback of libcurl.
class NetworkJob {
public:
    virtual ~NetworkJob() = default;

    /// Does what can be done without waiting, and gives the longest time that may pass before the next call.
    virtual std::chrono::nanoseconds advance(CURLM* multi) = 0;

    virtual bool isOver() const = 0;

    /// The last call: lets go of everything that libcurl or the caller has given.
    virtual void retire() = 0;
};

/// Hears when libcurl is done with the easy handle that has it as its CURLOPT_PRIVATE.
class TransferObserver {
public:
    virtual void transferEnded(CURLcode result) = 0;

protected:
    ~TransferObserver() = default;
};

/// The one thread behind all HTTP sessions. It starts with the first job; when it has been idle for a while, it closes
/// its connections and ends.
namespace network_thread {

std::error_code add(std::shared_ptr<NetworkJob> job);

/// Has every job advanced soon.
void wake();

}  // namespace network_thread
}  // namespace qf::platform
