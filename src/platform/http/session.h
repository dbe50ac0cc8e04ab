// Asynchronous HTTP: the caller asks for one step at a time, and a listener hears how it went.

#pragma once

#include <memory>
#include <optional>

#include "platform/http/error.h"
#include "platform/http/request.h"

namespace qf::platform {

/// The head of the final response: never that of an interim response, a redirect or a challenge that was answered.
struct HttpResponseHead {
    int status = 0;
    std::optional<uint64_t> contentLength;
    /// As it arrived, from the status line to the empty line.
    std::string raw;
};

/// Called on the one network thread, with no lock held. A call must not block; it may ask for the next step.
class HttpListener {
public:
    virtual ~HttpListener() = default;

    virtual void sent() = 0;
    virtual void written() = 0;
    virtual void headers(HttpResponseHead head) = 0;
    /// No bytes: the body has ended.
    virtual void data(std::span<const uint8_t> bytes) = 0;
    /// Takes the place of any answer above. The session is closed.
    virtual void failed(std::error_code error) = 0;
    /// Comes before a redirect is followed or refused, and answers no step.
    virtual void redirected(std::string url) = 0;
};

/// One request with its redirects, which is as long as its cookies last. Certificates are always verified, and the
/// system's proxy is used. Any thread may call; each step is answered by exactly one listener call, and the next one
/// may be asked for only then.
class HttpSession {
public:
    /// The session, and with it the listener, is kept alive until it fails or is closed.
    static Result<std::shared_ptr<HttpSession>> open(HttpRequest request, std::shared_ptr<HttpListener> listener);

    virtual ~HttpSession() = default;

    /// Connects and sends the request's head. Answered by `sent`.
    virtual void send(uint64_t bodyLength) = 0;
    /// Lets the next `length` bytes of the body go out, which the session reads with the request's `readBody`.
    /// Answered by `written`.
    virtual void write(uint64_t length) = 0;
    /// Answered by `headers`, whatever the status.
    virtual void receiveResponse() = 0;
    /// Answered by `data`.
    virtual void read(size_t atMost) = 0;
    /// Never waits. A listener call that is under way goes on, and no other starts.
    virtual void close() = 0;
};

}  // namespace qf::platform
