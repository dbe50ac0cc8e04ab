#include "web/http/curl/transfer.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

#include "base/monotonic_clock.h"
#include "core/services/capabilities.h"
#include "core/threading/task_pool.h"
#include "web/http/curl/handles.h"
#include "web/http/curl/statistics.h"
#include "web/http/curl/system_proxy.h"

namespace qf::http {
namespace {

namespace curl = platform::curl;

constexpr long kBufferBytes = 131072;
constexpr long kSlowestBytesPerSecond = 1024;
constexpr double kSecondsBetweenProgress = 0.5;

enum class Progress { throttled, final };

struct Throttle {
    double nextAllowed = 0;
    uint64_t lastDone = 0;
};

thread_local Throttle throttle;

bool skipsVerification() {
    const auto value = capability("Http.skipSSLVerification");
    return value == "true" || value == "1";
}

/// One blocking transfer, on one thread from start to end.
class Transfer {
public:
    Transfer(CurlRequest& request, CurlOrder order)
        : request_(request),
          order_(std::move(order)),
          isUpload_(order_.body.has_value()),
          total_(isUpload_ ? static_cast<int64_t>(order_.body->size()) : 0) {}

    void run() {
        setupEasy();
        const CURLcode result = perform();
        // The last event's handler may want to replace the file that was sent, or to use the connection again.
        order_.body.reset();
        const TransferStatistics statistics(easy_.get(), isUpload_);
        returnEasyHandle(std::move(easy_));
        report(result);
        statistics.log(request_, order_.method, order_.shownUrl);
    }

private:
    template <class Value>
    void set(CURLoption option, Value value) {
        curl::set(easy_.get(), option, value);
    }

    void setupEasy() {
        easy_ = borrowEasyHandle();
        curl::setCommonOptions(easy_.get());
        set(CURLOPT_ERRORBUFFER, errorText_);
        set(CURLOPT_URL, order_.url.c_str());
        curl::append(order_.headers, "Expect:");
        set(CURLOPT_HTTPHEADER, order_.headers.get());
        // Sharing cookies does not switch them on.
        set(CURLOPT_COOKIEFILE, "");
        set(CURLOPT_BUFFERSIZE, kBufferBytes);
        set(CURLOPT_LOW_SPEED_TIME, order_.timeoutSeconds);
        set(CURLOPT_LOW_SPEED_LIMIT, kSlowestBytesPerSecond);
        if (skipsVerification()) {
            set(CURLOPT_SSL_VERIFYPEER, 0L);
            set(CURLOPT_SSL_VERIFYHOST, 0L);
        }
        setMethod();
        setProxy();
        setCallbacks();
        followBandwidth();
    }

    void setMethod() {
        set(CURLOPT_CUSTOMREQUEST, order_.method.c_str());
        if (order_.method == "PUT") {
            set(CURLOPT_UPLOAD, 1L);
            set(CURLOPT_INFILESIZE_LARGE, curl_off_t{total_});
        } else if (order_.method == "POST") {
            set(CURLOPT_POST, 1L);
            set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{total_});
        } else if (order_.method == "HEAD") {
            set(CURLOPT_NOBODY, 1L);
        }
    }

    void setProxy() {
        const ProxyAddress& proxy = QFHttpClientCurl_findSystemProxy(request_);
        const std::string address = proxy.port != 0 ? proxy.host + ":" + std::to_string(proxy.port) : "";
        curl::setProxy(easy_.get(), address, order_.proxyLogin);
        set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    }

    /// Whether libcurl may go on after `action`, which does not run for a request that Lua has let go.
    bool attempt(auto action) {
        try {
            if (!request_.isAbandoned()) action();
        } catch (const std::bad_alloc&) {
            failure_ = CURLE_OUT_OF_MEMORY;
        }
        return !request_.isAbandoned() && failure_ == CURLE_OK;
    }

    template <size_t (Transfer::*handle)(std::span<uint8_t>), size_t stop>
    static size_t callback(char* bytes, size_t size, size_t count, void* transfer) {
        auto& self = *static_cast<Transfer*>(transfer);
        size_t answer = 0;
        const auto action = [&] { answer = (self.*handle)({reinterpret_cast<uint8_t*>(bytes), size * count}); };
        return self.attempt(action) ? answer : stop;
    }

    void setCallbacks() {
        const curl_xferinfo_callback onTick = [](void* transfer, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
            auto& self = *static_cast<Transfer*>(transfer);
            return self.attempt([&] { self.tick(); }) ? 0 : 1;
        };
        // libcurl starts again when a connection that it had kept turns out to be closed.
        const curl_seek_callback rewind = [](void* transfer, curl_off_t offset, int) {
            static_cast<Transfer*>(transfer)->readPosition_ = static_cast<uint64_t>(offset);
            return CURL_SEEKFUNC_OK;
        };
        set(CURLOPT_NOPROGRESS, 0L);
        set(CURLOPT_XFERINFOFUNCTION, onTick);
        set(CURLOPT_SEEKFUNCTION, rewind);
        set(CURLOPT_READFUNCTION, callback<&Transfer::supplyBody, CURL_READFUNC_ABORT>);
        set(CURLOPT_HEADERFUNCTION, callback<&Transfer::acceptHeaderLine, CURL_WRITEFUNC_ERROR>);
        set(CURLOPT_WRITEFUNCTION, callback<&Transfer::acceptBody, CURL_WRITEFUNC_ERROR>);
        for (const CURLoption context :
             {CURLOPT_XFERINFODATA, CURLOPT_SEEKDATA, CURLOPT_READDATA, CURLOPT_HEADERDATA, CURLOPT_WRITEDATA}) {
            set(context, this);
        }
    }

    void followBandwidth() {
        const int64_t bandwidth = request_.bandwidth();
        if (bandwidth == std::exchange(bandwidth_, bandwidth)) return;
        set(CURLOPT_MAX_SEND_SPEED_LARGE, curl_off_t{bandwidth});
        set(CURLOPT_MAX_RECV_SPEED_LARGE, curl_off_t{bandwidth});
    }

    void tick() {
        if (!isUpload_) progress(received_.size(), Progress::throttled);
        followBandwidth();
    }

    size_t supplyBody(std::span<uint8_t> out) {
        if (!isUpload_) return 0;
        const RequestBody& body = *order_.body;
        out = out.first(std::min<uint64_t>(out.size(), body.size() - readPosition_));
        if (!body.read(readPosition_, out)) {
            failure_ = CURLE_READ_ERROR;
            return 0;
        }
        readPosition_ += out.size();
        const bool isLast = readPosition_ == body.size() && !request_.hasIndeterminateProgress();
        progress(readPosition_, isLast ? Progress::final : Progress::throttled);
        return out.size();
    }

    size_t acceptHeaderLine(std::span<uint8_t> bytes) {
        const std::string_view line = asText(bytes);
        if (line.find(':') != std::string_view::npos) headerLines_ += line;
        if (line.starts_with("HTTP/")) withinHead_ = true;
        if (line == "\r\n" || line == "\n") withinHead_ = false;
        if (line == "\r\n" && !headerLines_.empty()) {
            // libcurl refuses a head that its blank line takes past the limit only once this has returned. Should it
            // go on all the same, the body or the end shows that it took the head.
            headIsHeld_ = curl::headsPassLimitWith(easy_.get(), line.size());
            if (!headIsHeld_) processHeaders();
        }
        return bytes.size();
    }

    void releaseHeldHead() {
        if (std::exchange(headIsHeld_, false)) processHeaders();
    }

    size_t acceptBody(std::span<uint8_t> bytes) {
        releaseHeldHead();
        if (!received_.append(bytes)) failure_ = CURLE_OUT_OF_MEMORY;
        return bytes.size();
    }

    template <class Value>
    Value fetch(CURLINFO what, const char* name, Value value) {
        if (const CURLcode result = curl_easy_getinfo(easy_.get(), what, &value)) {
            request_.log(LogLevel::error, "ProcessHeaders: Fetching %s failed with %d (%s)", name, result, errorText_);
        }
        return value;
    }

    void processHeaders() {
        const auto status = fetch<long>(CURLINFO_RESPONSE_CODE, "CURLINFO_RESPONSE_CODE", 0);
        const auto length =
            fetch<curl_off_t>(CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, "CURLINFO_CONTENT_LENGTH_DOWNLOAD_T", -1);
        request_.post(HeaderEvent{static_cast<int>(status), std::exchange(headerLines_, {})});
        if (isUpload_) return;
        total_ = length;
        progress(0, Progress::final);
    }

    void progress(uint64_t done, Progress kind) {
        if (!request_.wantsProgress()) return;
        const double now = KSDate_monotonicSeconds();
        const bool isRepeat = done != 0 && done == throttle.lastDone;
        if (kind == Progress::throttled && (isRepeat || now <= throttle.nextAllowed)) return;
        throttle = {now + kSecondsBetweenProgress, done};
        request_.postProgress(done, total_);
    }

    CURLcode perform() {
        const CURLcode result = curl_easy_perform(easy_.get());
        if (result == CURLE_OK) releaseHeldHead();
        // libcurl takes a connection that ends within the head for a success.
        if (result == CURLE_OK && withinHead_) failure_ = CURLE_PARTIAL_FILE;
        // libcurl refuses a header line of its cap or more, line break included, as a want of memory, and says
        // nothing of it: any text is an earlier attempt's, on a kept connection that had been closed. A status line
        // that it refuses never reaches the header callback, so what tells such a refusal is a request that was sent
        // and has had no body yet.
        if (result == CURLE_OUT_OF_MEMORY && received_.size() == 0 &&
            curl::info<long>(easy_.get(), CURLINFO_REQUEST_SIZE) > 0) {
            std::snprintf(errorText_, sizeof errorText_, "A line of the response's head has %d bytes or more",
                          CURL_MAX_HTTP_HEADER);
        }
        if (failure_ == CURLE_OK) return result;
        std::snprintf(errorText_, sizeof errorText_, "%s", curl_easy_strerror(failure_));
        return failure_;
    }

    void report(CURLcode result) {
        if (result == CURLE_OK) return reportSuccess();
        if (result == CURLE_ABORTED_BY_CALLBACK) return;
        request_.log(LogLevel::error, "ERROR: %s [%s] (%s %s)\n", curl_easy_strerror(result), errorText_,
                     order_.method.c_str(), order_.shownUrl.c_str());
        request_.reportError(result, errorText_);
    }

    void reportSuccess() {
        if (!isUpload_) {
            progress(received_.size(), Progress::final);
        } else if (request_.hasIndeterminateProgress()) {
            progress(readPosition_, Progress::final);
        }
        if (received_.size() == 0) return request_.post(DataEvent{});
        Ref<Data> response = received_.take();
        if (!response) return report(CURLE_OUT_OF_MEMORY);
        request_.post(DataEvent{std::move(response)});
    }

    CurlRequest& request_;
    CurlOrder order_;
    const bool isUpload_;
    /// What progress events announce: the size of the body to send, or else of the response; -1 for unknown.
    int64_t total_;
    int64_t bandwidth_ = 0;
    uint64_t readPosition_ = 0;
    std::string headerLines_;
    bool withinHead_ = false;
    /// Set when the head's lines are kept back until libcurl shows that it takes them.
    bool headIsHeld_ = false;
    ResponseBody received_;
    /// A failure that libcurl does not know of.
    CURLcode failure_ = CURLE_OK;
    char errorText_[CURL_ERROR_SIZE] = {};
    curl::Easy easy_;
};

}  // namespace

void startCurlTransfer(const Ref<CurlRequest>& request, CurlOrder order) {
    if (order.body) request->postProgress(0, static_cast<int64_t>(order.body->size()));
    const bool dispatched = dispatchTask([request, order = std::move(order)]() mutable {
        try {
            Transfer(*request, std::move(order)).run();
        } catch (const std::bad_alloc&) {
            request->reportError(CURLE_OUT_OF_MEMORY, "");
        }
    });
    if (!dispatched) request->reportError(CURLE_OUT_OF_MEMORY, "");
}

}  // namespace qf::http
