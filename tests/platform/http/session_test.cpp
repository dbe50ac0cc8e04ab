// What only a caller that takes its time can see. The Lua tests of the native client cover the rest.

#include "platform/http/session.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace qf::platform {
namespace {

using namespace std::chrono_literals;

/// What a listener was told, in order; "gone" when it was let go.
class Calls {
public:
    void add(std::string call) {
        const std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
        arrived_.notify_one();
    }

    std::string next() {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, 60s, [&] { return !calls_.empty(); })) return "nothing";
        std::string call = std::move(calls_.front());
        calls_.pop_front();
        return call;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::string> calls_;
};

class Recorder final : public HttpListener {
public:
    explicit Recorder(std::shared_ptr<Calls> calls) : calls_(std::move(calls)) {}
    ~Recorder() override { calls_->add("gone"); }

    void sent() override { calls_->add("sent"); }
    void written() override { calls_->add("written"); }
    void headers(HttpResponseHead head) override {
        calls_->add(std::to_string(head.status) + " " + std::to_string(head.contentLength.value_or(0)));
    }
    void data(std::span<const uint8_t> bytes) override { calls_->add({bytes.begin(), bytes.end()}); }
    void failed(std::error_code error) override { calls_->add("failed " + std::to_string(error.value())); }
    void redirected(std::string) override { calls_->add("redirected"); }

private:
    std::shared_ptr<Calls> calls_;
};

class HttpSessionTest : public testing::Test {
protected:
    void send(const std::string& target, std::string_view body = {}, std::chrono::milliseconds timeout = 60s) {
        HttpRequest request{.url = *HttpUrl::parse(std::getenv("HTTP_SERVER") + target), .timeout = timeout};
        request.readBody = [body](uint64_t offset, std::span<uint8_t> out) {
            return body.substr(offset, out.size()).copy(reinterpret_cast<char*>(out.data()), out.size()) == out.size();
        };
        session = *HttpSession::open(std::move(request), std::make_shared<Recorder>(calls));
        session->send(body.size());
        EXPECT_EQ(calls->next(), "sent");
    }

    std::string readBody(size_t atMost) {
        for (std::string body;;) {
            session->read(atMost);
            const std::string bytes = calls->next();
            EXPECT_LE(bytes.size(), atMost);
            if (bytes.empty() || HasFailure()) return body;
            body += bytes;
        }
    }

    void TearDown() override {
        session->close();
        EXPECT_EQ(calls->next(), "gone");
    }

    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    std::shared_ptr<HttpSession> session;
};

TEST_F(HttpSessionTest, ASlowReaderMissesNothing) {
    constexpr size_t kLength = 3'000'000;
    send("/chunked?n=" + std::to_string(kLength));
    session->receiveResponse();
    ASSERT_EQ(calls->next(), "200 0");

    const std::string body = readBody(3001);
    ASSERT_EQ(body.size(), kLength);
    for (size_t i = 0; i < kLength; ++i) ASSERT_EQ(static_cast<uint8_t>(body[i]), i % 251) << i;
}

TEST_F(HttpSessionTest, WaitingForTheCallerIsNoSilence) {
    constexpr auto kTimeout = 1500ms;
    send("/echo", "abcd", kTimeout);
    session->write(2);
    ASSERT_EQ(calls->next(), "written");
    std::this_thread::sleep_for(kTimeout + 100ms);
    session->write(2);
    ASSERT_EQ(calls->next(), "written");
    session->receiveResponse();
    ASSERT_EQ(calls->next().substr(0, 4), "200 ");
    EXPECT_TRUE(readBody(1000).ends_with("\r\n\r\nabcd"));
}

TEST_F(HttpSessionTest, ClosingLeavesAStepUnanswered) {
    send("/raw?text=&then=stall");
    session->receiveResponse();
}

}  // namespace
}  // namespace qf::platform
