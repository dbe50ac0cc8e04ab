#include "platform/posix/http/exchange.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <utility>

#include "platform/clock.h"
#include "platform/http/proxy_list.h"

namespace qf::platform {
namespace {

constexpr long kSocketBufferBytes = 128 << 10;
/// Below the allocator's threshold for a mapping of its own, which would start the buffer 16 bytes into a page. A
/// file's bytes are read into it from the start of page-cache pages, and on some processors the kernel copies at a
/// fifth of its speed into memory 8 to 31 bytes past the source's place in its page (1.5 against 11 GB/s).
constexpr long kUploadBufferBytes = 64 << 10;
/// libcurl is paused while this much of the body waits for the caller.
constexpr size_t kMostUnreadBytes = 512 << 10;
constexpr size_t kLongestHead = 1 << 20;
/// How libcurl's text begins when a head passes its own limit, which is below ours.
constexpr std::string_view kHeadTooLong = "Too large response headers";

constexpr int kFirstFinalStatus = 200;
constexpr int kFirstUnsuccessfulStatus = 300;
constexpr int kProxyAuthenticationRequired = 407;
constexpr int kRedirectStatuses[] = {301, 302, 303, 307, 308};

HttpError toHttpError(CURLcode result) {
    switch (result) {
        case CURLE_OUT_OF_MEMORY: return HttpError::outOfMemory;
        case CURLE_OPERATION_TIMEDOUT: return HttpError::timeout;
        case CURLE_URL_MALFORMAT: return HttpError::invalidUrl;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return HttpError::nameNotResolved;
        case CURLE_COULDNT_CONNECT:
        case CURLE_PROXY: return HttpError::cannotConnect;
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR: return HttpError::connectionLost;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CONNECT_ERROR: return HttpError::tlsFailure;
        default: return HttpError::invalidResponse;
    }
}

curl::Lines headerLines(const HttpRequest& request) {
    curl::Lines lines;
    for (const auto& [name, value] : request.headers) {
        // To libcurl "Name:" means no such header, and "Name;" an empty one.
        const bool empty = value.find_first_not_of(" \t") == std::string::npos;
        curl::append(lines, empty ? name + ";" : name + ": " + value);
    }
    if (!request.hasHeader("Pragma")) curl::append(lines, "Pragma: no-cache");
    if (!request.hasHeader("Cache-Control")) curl::append(lines, "Cache-Control: no-cache");
    if (!request.hasHeader("Expect")) curl::append(lines, "Expect:");
    return lines;
}

std::string redirectLocation(CURL* easy, int status) {
    if (std::count(std::begin(kRedirectStatuses), std::end(kRedirectStatuses), status) == 0) return {};
    curl_header* header = nullptr;
    if (curl_easy_header(easy, "Location", 0, CURLH_HEADER, -1, &header) != CURLHE_OK) return {};
    // libcurl leaves the line's CR in a value that is empty.
    const std::string_view value = header->value;
    return std::string(value.substr(0, value.find_last_not_of(" \t\r\n") + 1));
}

}  // namespace

HttpExchange::HttpExchange(CURLM* multi, CURL* easy, const HttpRequest& request, const Upload& upload)
    : multi_(multi),
      easy_(easy),
      request_(request),
      upload_(upload),
      uploadLength_(request.bodyDropped ? 0 : upload.length),
      headerLines_(headerLines(request)),
      lastActivity_(monotonicTime()) {
    setRequestOptions();
    setCallbacks();
    if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) throw std::bad_alloc();
}

HttpExchange::~HttpExchange() {
    curl_multi_remove_handle(multi_, easy_);
    curl::set(easy_, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
}

void HttpExchange::setRequestOptions() {
    curl::setCommonOptions(easy_);
    curl::set(easy_, CURLOPT_URL, request_.url.text().c_str());
    curl::set(easy_, CURLOPT_USERAGENT, request_.userAgent.c_str());
    curl::set(easy_, CURLOPT_HTTPHEADER, headerLines_.get());
    curl::set(easy_, CURLOPT_COOKIEFILE, "");
    curl::set(easy_, CURLOPT_ERRORBUFFER, errorText_);
    curl::set(easy_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request_.timeout.count()));
    curl::set(easy_, CURLOPT_BUFFERSIZE, kSocketBufferBytes);
    curl::set(easy_, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferBytes);
    curl::setProxy(easy_, systemProxy(request_.url.secure), request_.proxyLogin);
    if (!request_.proxyLogin.user.empty()) curl::set(easy_, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));

    const std::string& method = request_.method;
    curl::set(easy_, CURLOPT_HTTPGET, 1L);
    curl::set(easy_, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (uploadLength_ > 0 || method == "POST" || method == "PUT") {
        curl::set(easy_, CURLOPT_UPLOAD, 1L);
        curl::set(easy_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(uploadLength_));
    } else if (method == "HEAD") {
        curl::set(easy_, CURLOPT_NOBODY, 1L);
    }
}

template <size_t (HttpExchange::*handle)(std::span<uint8_t>), size_t stop>
size_t HttpExchange::callback(char* bytes, size_t size, size_t count, void* exchange) {
    auto& self = *static_cast<HttpExchange*>(exchange);
    self.lastActivity_ = monotonicTime();
    try {
        const size_t answer = (self.*handle)({reinterpret_cast<uint8_t*>(bytes), size * count});
        return self.stoppedWith_ ? stop : answer;
    } catch (const std::bad_alloc&) {
        self.stoppedWith_ = HttpError::outOfMemory;
        return stop;
    }
}

void HttpExchange::setCallbacks() {
    const curl_prereq_callback noteConnection = [](void* exchange, char*, char*, int, int) {
        static_cast<HttpExchange*>(exchange)->connected_ = true;
        return CURL_PREREQFUNC_OK;
    };
    const curl_seek_callback rewind = [](void* exchange, curl_off_t offset, int) {
        static_cast<HttpExchange*>(exchange)->uploadPosition_ = static_cast<uint64_t>(offset);
        return CURL_SEEKFUNC_OK;
    };
    curl::set(easy_, CURLOPT_PREREQFUNCTION, noteConnection);
    curl::set(easy_, CURLOPT_SEEKFUNCTION, rewind);
    curl::set(easy_, CURLOPT_READFUNCTION, callback<&HttpExchange::supplyBody, CURL_READFUNC_ABORT>);
    curl::set(easy_, CURLOPT_HEADERFUNCTION, callback<&HttpExchange::acceptHeaderLine, CURL_WRITEFUNC_ERROR>);
    curl::set(easy_, CURLOPT_WRITEFUNCTION, callback<&HttpExchange::acceptBody, CURL_WRITEFUNC_ERROR>);
    for (const CURLoption context :
         {CURLOPT_PREREQDATA, CURLOPT_SEEKDATA, CURLOPT_READDATA, CURLOPT_HEADERDATA, CURLOPT_WRITEDATA}) {
        curl::set(easy_, context, this);
    }
    curl::set(easy_, CURLOPT_PRIVATE, static_cast<TransferObserver*>(this));
}

bool HttpExchange::wantsWrittenBytes() const {
    return !headIsFinal_ && uploadPosition_ < std::min(upload_.written, uploadLength_);
}

size_t HttpExchange::supplyBody(std::span<uint8_t> out) {
    if (uploadPosition_ >= uploadLength_) return 0;
    if (uploadPosition_ >= upload_.written) {
        paused_ = true;
        return CURL_READFUNC_PAUSE;
    }

    out = out.first(std::min<uint64_t>(out.size(), upload_.written - uploadPosition_));
    // Bytes that could not be read were not sent: the write they belong to stays unanswered until the session fails.
    if (!request_.readBody || !request_.readBody(uploadPosition_, out)) {
        stoppedWith_ = HttpError::accessDenied;
        return 0;
    }
    uploadPosition_ += out.size();
    return out.size();
}

size_t HttpExchange::acceptHeaderLine(std::span<uint8_t> line) {
    const bool isTrailer = headIsFinal_;
    if (isTrailer) return line.size();

    const std::string_view text(reinterpret_cast<const char*>(line.data()), line.size());
    arrivingHead_ += text;
    // libcurl refuses heads that a line takes past its limit only after passing that line on, the blank line too.
    // Refused here, such a head is never taken for complete, and its failure needs no text of libcurl's.
    if (arrivingHead_.size() > kLongestHead || curl::headsPassLimitWith(easy_, line.size())) {
        stoppedWith_ = HttpError::invalidResponse;
    } else if (text == "\r\n" || text == "\n") {
        completeHead();
    }
    return line.size();
}

void HttpExchange::completeHead() {
    // The status is 0 for a proxy's answer to CONNECT.
    const auto status = static_cast<int>(curl::info<long>(easy_, CURLINFO_RESPONSE_CODE));
    const auto length = curl::info<curl_off_t>(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T);
    head_ = {status, length < 0 ? std::nullopt : std::optional<uint64_t>(length), std::exchange(arrivingHead_, {})};

    // libcurl may yet answer a proxy's challenge; only a body, or the end, shows that it has not.
    headIsFinal_ = status >= kFirstFinalStatus && status != kProxyAuthenticationRequired;
    location_ = redirectLocation(easy_, status);
    const bool wouldAwaitBodyInVain = headIsFinal_ && request_.method == "HEAD" && uploadLength_ > 0;
    if (!location_.empty() || wouldAwaitBodyInVain) stoppedWith_ = std::error_code();
}

size_t HttpExchange::acceptBody(std::span<uint8_t> bytes) {
    headIsFinal_ = true;
    if (body_.size() >= kMostUnreadBytes) {
        paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    body_.insert(body_.end(), bytes.begin(), bytes.end());
    return bytes.size();
}

std::span<const uint8_t> HttpExchange::takeBody(size_t atMost) {
    if (bodyTaken_ == body_.size()) {
        body_.clear();
        bodyTaken_ = 0;
        resume();
    }
    const auto bytes = std::span(body_).subspan(bodyTaken_, std::min(atMost, body_.size() - bodyTaken_));
    bodyTaken_ += bytes.size();
    return bytes;
}

void HttpExchange::resume() {
    if (!std::exchange(paused_, false) || outcome_) return;
    if (const CURLcode result = curl_easy_pause(easy_, CURLPAUSE_CONT)) transferEnded(result);
}

void HttpExchange::transferEnded(CURLcode result) {
    if (!outcome_) outcome_ = stoppedWith_ ? *stoppedWith_ : explain(result);
    if (!*outcome_) headIsFinal_ = true;
}

std::error_code HttpExchange::explain(CURLcode result) {
    // libcurl takes a connection that ends within the head for a success.
    const bool headWasCut = !headIsFinal_ && (head_.status != kProxyAuthenticationRequired || !arrivingHead_.empty());
    if (result == CURLE_OK) return headWasCut ? HttpError::connectionLost : std::error_code();
    // libcurl reports a header line longer than it takes as a want of memory. Heads longer than it takes are refused
    // here before it sees them; should it ever count them otherwise, it reports a failure to receive, which only its
    // text tells from a connection's.
    if (result == CURLE_OUT_OF_MEMORY && !headIsFinal_) return HttpError::invalidResponse;
    if (result == CURLE_RECV_ERROR && std::string_view(errorText_).starts_with(kHeadTooLong)) {
        return HttpError::invalidResponse;
    }

    // Of a proxy's refusals to tunnel only the challenge is a response: any other could pose as the secure server's.
    const long tunnelStatus = curl::info<long>(easy_, CURLINFO_HTTP_CONNECTCODE);
    if (tunnelStatus < kFirstUnsuccessfulStatus || result == CURLE_OPERATION_TIMEDOUT) return toHttpError(result);
    if (tunnelStatus != kProxyAuthenticationRequired) return HttpError::cannotConnect;
    head_.status = kProxyAuthenticationRequired;
    head_.contentLength.reset();
    return {};
}

}  // namespace qf::platform
