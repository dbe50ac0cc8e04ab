#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "platform/http/session.h"
#include "platform/posix/http/network_thread.h"

namespace qf::platform {

/// One request and its response on an easy handle, which outlives it so that cookies pass from one exchange to the
/// next. libcurl's callbacks only move bytes and take notes here; the session looks at them afterwards.
/// Network thread only.
class HttpExchange final : private TransferObserver {
public:
    /// The request's body, and how much of it the caller has let go.
    struct Upload {
        uint64_t length = 0;
        uint64_t written = 0;
    };

    /// Starts at once. All arguments must outlive the exchange.
    HttpExchange(CURLM* multi, CURL* easy, const HttpRequest& request, const Upload& upload);
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;
    ~HttpExchange();

    bool connected() const { return connected_; }
    bool wantsWrittenBytes() const;

    /// The head of the response, once it is known to be this exchange's last.
    const HttpResponseHead* head() const { return headIsFinal_ ? &head_ : nullptr; }
    /// Where the response redirects to, or empty. Such an exchange reads no body.
    const std::string& location() const { return location_; }

    /// Takes bytes of the response's body. They are valid until the next call of any function here.
    std::span<const uint8_t> takeBody(size_t atMost);

    /// Lets libcurl go on if it had to wait for the caller.
    void resume();

    /// Empty until libcurl is done; then the error, if any.
    const std::optional<std::error_code>& outcome() const { return outcome_; }

    std::chrono::nanoseconds lastActivity() const { return lastActivity_; }

private:
    template <size_t (HttpExchange::*handle)(std::span<uint8_t>), size_t stop>
    static size_t callback(char* bytes, size_t size, size_t count, void* exchange);

    void setRequestOptions();
    void setCallbacks();
    size_t supplyBody(std::span<uint8_t> out);
    size_t acceptHeaderLine(std::span<uint8_t> line);
    size_t acceptBody(std::span<uint8_t> bytes);
    void completeHead();
    void transferEnded(CURLcode result) override;
    std::error_code explain(CURLcode result);

    CURLM* const multi_;
    CURL* const easy_;
    const HttpRequest& request_;
    const Upload& upload_;
    const uint64_t uploadLength_;
    curl::Lines headerLines_;

    bool connected_ = false;
    bool paused_ = false;
    uint64_t uploadPosition_ = 0;
    std::chrono::nanoseconds lastActivity_;

    std::string arrivingHead_;
    HttpResponseHead head_;
    bool headIsFinal_ = false;
    std::string location_;
    std::vector<uint8_t> body_;
    size_t bodyTaken_ = 0;

    /// libcurl's own account of a failure.
    char errorText_[CURL_ERROR_SIZE] = {};
    /// Set when a callback has stopped libcurl on purpose: what the outcome is then.
    std::optional<std::error_code> stoppedWith_;
    std::optional<std::error_code> outcome_;
};

}  // namespace qf::platform
