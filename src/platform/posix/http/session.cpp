/*
 * Carries an HTTP request through as a chain of steps, each asked for by a caller and answered
 * through the listener. ask() leaves a step in asked_ under the mutex and wakes the network
 * thread, whose advance() moves it to step_, starts it on the exchange and answers it once it is
 * done. send() has to come first, since it creates the exchange that the other steps use. Both
 * close() and a failure set closed_, which ends the work of advance().
 */
#include "platform/http/session.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <utility>
#include <variant>

#include "platform/clock.h"
#include "platform/posix/http/exchange.h"

namespace qf::platform {
namespace {

using std::chrono::nanoseconds;

/// After this many answers in a row, the other sessions have their turn.
constexpr int kAnswersInOneTurn = 8;

struct Send {
    uint64_t bodyLength;
};
struct Write {
    uint64_t length;
};
struct ReceiveResponse {};
struct Read {
    size_t atMost;
};
using Step = std::variant<Send, Write, ReceiveResponse, Read>;

/// The session whose listener this thread is calling.
thread_local const NetworkJob* answering = nullptr;

/// Callers leave their next step in `asked_`; everything else belongs to the network thread.
class Session final : public HttpSession, public NetworkJob {
public:
    Session(HttpRequest request, std::shared_ptr<HttpListener> listener)
        : request_(std::move(request)), listener_(std::move(listener)) {}

    void send(uint64_t bodyLength) override { ask(Send{bodyLength}); }
    void write(uint64_t length) override { ask(Write{length}); }
    void receiveResponse() override { ask(ReceiveResponse{}); }
    void read(size_t atMost) override { ask(Read{atMost}); }

    void close() override {
        closed_ = true;
        wake();
    }

    // Gives how long the session can go without another call: zero for at once, max when there is
    // no step to work on.
    nanoseconds advance(CURLM* multi) override {
        multi_ = multi;
        try {
            for (int turn = 0; turn < kAnswersInOneTurn; ++turn) {
                if (closed_ || !(step_ || beginAskedStep())) return nanoseconds::max();
                // A redirect is looked for first, so that its own headers do not reach the
                // listener as the response.
                if (!followRedirect() && !answer()) return waitOrFail();
            }
        } catch (const std::bad_alloc&) {
            fail(HttpError::outOfMemory);
        }
        // The listener may have asked for more in the last turn without waking the thread, so the
        // session wants another call at once.
        return nanoseconds::zero();
    }

    bool isOver() const override { return closed_; }

    void retire() override {
        // The exchange works on the raw handle that easy_ owns, so it goes first.
        exchange_.reset();
        easy_.reset();
        request_ = {};
        listener_.reset();
    }

private:
    void ask(Step step) {
        {
            const std::lock_guard lock(mutex_);
            asked_ = step;
        }
        wake();
    }

    /// What a listener asks of its own session is seen as soon as it returns.
    void wake() {
        if (answering != this) network_thread::wake();
    }

    bool beginAskedStep() {
        {
            const std::lock_guard lock(mutex_);
            // Taken out under the lock but used after it, so that a listener can ask again from
            // within its answer without a deadlock.
            step_ = std::exchange(asked_, std::nullopt);
        }
        if (!step_) return false;
        stepStart_ = monotonicTime();

        if (const auto* send = std::get_if<Send>(&*step_)) {
            upload_.length = send->bodyLength;
            easy_ = curl::makeEasy();
            exchange_.emplace(multi_, easy_.get(), request_, upload_);
        } else if (const auto* write = std::get_if<Write>(&*step_)) {
            // A running total: writes of 100 and then 50 bytes make it 150.
            upload_.written += write->length;
            exchange_->resume();
        }
        return true;
    }

    bool followRedirect() {
        if (exchange_->location().empty()) return false;
        const int status = exchange_->head()->status;
        auto destination = request_.url.resolve(exchange_->location());
        tell(&HttpListener::redirected, destination ? destination->text() : exchange_->location());

        exchange_.reset();
        if (destination && request_.redirect(status, std::move(*destination))) {
            // step_ is still set, so the new exchange has to complete the same step.
            exchange_.emplace(multi_, easy_.get(), request_, upload_);
        } else {
            fail(HttpError::redirectFailed);
        }
        return true;
    }

    /// Answers the current step if it is done.
    bool answer() {
        // The step is copied, since finishStep() empties step_ during the visit.
        return std::visit([this](auto step) { return answer(step); }, *step_);
    }

    bool answer(Send) { return (exchange_->connected() || exchange_->head()) && finishStep(&HttpListener::sent); }

    bool answer(Write) { return !exchange_->wantsWrittenBytes() && finishStep(&HttpListener::written); }

    bool answer(ReceiveResponse) { return exchange_->head() && finishStep(&HttpListener::headers, *exchange_->head()); }

    // Body bytes that have arrived are handed over before an error is reported. Empty data marks
    // the end of a complete body.
    bool answer(Read read) {
        const auto bytes = exchange_->takeBody(read.atMost);
        const bool complete = exchange_->outcome() == std::error_code();
        return (!bytes.empty() || complete) && finishStep(&HttpListener::data, bytes);
    }

    /// For a step that is not done: gives how much longer it may take.
    nanoseconds waitOrFail() {
        // With a timeout of 30 s, a step begun at 100 s and activity at 112 s, the silence at 120
        // s is 8 s and 22 s are left.
        const nanoseconds silence = monotonicTime() - std::max(stepStart_, exchange_->lastActivity());
        if (exchange_->outcome()) {
            fail(*exchange_->outcome());
        } else if (silence >= request_.timeout) {
            fail(HttpError::timeout);
        } else {
            return request_.timeout - silence;
        }
        return nanoseconds::max();
    }

    bool finishStep(auto call, const auto&... arguments) {
        step_.reset();
        tell(call, arguments...);
        return true;
    }

    void tell(auto call, const auto&... arguments) {
        answering = this;
        if (!closed_) (*listener_.*call)(arguments...);
        answering = nullptr;
    }

    void fail(std::error_code error) {
        // The atomic exchange lets a single caller see false, so failed() is called at most once
        // and not after close().
        if (!closed_.exchange(true)) listener_->failed(error);
    }

    std::mutex mutex_;
    std::optional<Step> asked_;
    std::atomic<bool> closed_ = false;

    HttpRequest request_;
    std::shared_ptr<HttpListener> listener_;
    std::optional<Step> step_;
    nanoseconds stepStart_{};
    HttpExchange::Upload upload_;
    CURLM* multi_ = nullptr;
    curl::Easy easy_;
    std::optional<HttpExchange> exchange_;
};

}  // namespace

Result<std::shared_ptr<HttpSession>> HttpSession::open(HttpRequest request, std::shared_ptr<HttpListener> listener) {
    auto session = std::make_shared<Session>(std::move(request), std::move(listener));
    if (const std::error_code error = network_thread::add(session)) return error;
    return std::shared_ptr<HttpSession>(std::move(session));
}

}  // namespace qf::platform
