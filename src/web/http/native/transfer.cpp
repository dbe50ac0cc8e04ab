#include "web/http/native/transfer.h"

#include <algorithm>

namespace qf::http {
namespace {

using platform::HttpError;

constexpr size_t kChunkBytes = 131072;

/// Asks the session for one step after the other. The two keep each other alive until the session is closed.
class Transfer final : public platform::HttpListener {
public:
    Transfer(Ref<QFHttpRequest> request, std::string method, std::optional<RequestBody> body)
        : request_(std::move(request)), method_(std::move(method)), body_(std::move(body)) {}

    void start(std::shared_ptr<platform::HttpSession> session) {
        session_ = std::move(session);
        if (body_) request_->postProgress(0, static_cast<int64_t>(body_->size()));
        session_->send(body_ ? body_->size() : 0);
    }

    /// On the network thread, as are the listener's calls.
    bool readBody(uint64_t offset, std::span<uint8_t> out) const { return body_ && body_->read(offset, out); }

    void sent() override {
        if (request_->isAbandoned()) return session_->close();
        if (!body_) return session_->receiveResponse();
        written();
    }

    void written() override {
        request_->postProgress(bytesWritten_, static_cast<int64_t>(body_->size()));
        const uint64_t length = std::min<uint64_t>(body_->size() - bytesWritten_, kChunkBytes);
        if (length == 0) return session_->receiveResponse();
        bytesWritten_ += length;
        session_->write(length);
    }

    void headers(platform::HttpResponseHead head) override {
        request_->post(HeaderEvent{head.status, std::move(head.raw)});
        if (method_ == "HEAD") return finish();
        expectedBytes_ = static_cast<int64_t>(head.contentLength.value_or(0));
        readOn();
    }

    void data(Bytes bytes) override {
        if (bytes.empty()) return finish();
        if (!received_.append(bytes)) return failed(HttpError::outOfMemory);
        readOn();
    }

    void failed(std::error_code error) override {
        end();
        const bool namesUrl = error == HttpError::redirectFailed;
        QFHttpClientWin_reportError(*request_, error, namesUrl ? std::move(redirectUrl_) : std::nullopt);
    }

    void redirected(std::string url) override { redirectUrl_ = std::move(url); }

private:
    void readOn() {
        if (method_ == "GET") request_->postProgress(received_.size(), expectedBytes_);
        session_->read(kChunkBytes);
    }

    void finish() {
        Ref<Data> response = received_.take();
        if (!response) return failed(HttpError::outOfMemory);
        end();
        request_->post(DataEvent{std::move(response)});
    }

    /// Comes before the last event, whose handler may want to replace the file that was sent.
    void end() {
        session_->close();
        body_.reset();
    }

    const Ref<QFHttpRequest> request_;
    const std::string method_;
    std::optional<RequestBody> body_;
    std::shared_ptr<platform::HttpSession> session_;

    uint64_t bytesWritten_ = 0;
    std::optional<std::string> redirectUrl_;
    int64_t expectedBytes_ = 0;
    ResponseBody received_;
};

}  // namespace

void QFHttpClientWin_reportError(QFHttpRequest& request, std::error_code error,
                                 std::optional<std::string> redirectUrl) {
    request.post(ErrorEvent{.code = error.value(), .message = error.message(), .redirectUrl = std::move(redirectUrl)});
}

void startNativeTransfer(Ref<QFHttpRequest> request, platform::HttpRequest message, std::optional<RequestBody> body) {
    const auto transfer = std::make_shared<Transfer>(request, message.method, std::move(body));
    message.readBody = std::bind_front(&Transfer::readBody, transfer);
    auto session = platform::HttpSession::open(std::move(message), transfer);
    if (!session) return QFHttpClientWin_reportError(*request, session.error());
    transfer->start(std::move(*session));
}

}  // namespace qf::http
