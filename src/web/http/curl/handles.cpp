#include "web/http/curl/handles.h"

#include <array>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

#include "core/threading/task_pool.h"

namespace qf::http {
namespace {

namespace curl = platform::curl;
using Clock = std::chrono::steady_clock;

constexpr size_t kMostIdleHandles = 64;

using ShareLocks = std::array<std::mutex, CURL_LOCK_DATA_LAST>;

void lockShare(CURL*, curl_lock_data kind, curl_lock_access, void* locks) {
    (*static_cast<ShareLocks*>(locks))[kind].lock();
}

void unlockShare(CURL*, curl_lock_data kind, void* locks) {
    (*static_cast<ShareLocks*>(locks))[kind].unlock();
}

CURLSH* makeShare() {
    static auto& locks = *new ShareLocks;
    curl::initialize();
    CURLSH* share = curl_share_init();
    if (!share) throw std::bad_alloc();
    for (const int kind : {CURL_LOCK_DATA_COOKIE, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION}) {
        curl_share_setopt(share, CURLSHOPT_SHARE, kind);
    }
    curl_share_setopt(share, CURLSHOPT_USERDATA, &locks);
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, lockShare);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, unlockShare);
    return share;
}

/// Handles are closed outside the lock, since closing a secure connection talks to the peer.
class IdleHandles {
public:
    /// The one that was used last, or none.
    curl::Easy take() {
        const std::lock_guard lock(mutex_);
        if (idle_.empty()) return nullptr;
        curl::Easy easy = std::move(idle_.back().easy);
        idle_.pop_back();
        return easy;
    }

    void keep(curl::Easy easy) {
        const std::lock_guard lock(mutex_);
        if (!sweeping_) sweeping_ = dispatchTask([this] { sweep(); });
        if (sweeping_ && idle_.size() < kMostIdleHandles) {
            idle_.push_back({std::move(easy), Clock::now() + curl::kIdleConnectionLife});
        }
    }

private:
    struct Idle {
        curl::Easy easy;
        Clock::time_point expiry;
    };

    /// Closes each handle when its time is up, until none is left.
    void sweep() {
        std::unique_lock lock(mutex_);
        while (!idle_.empty()) {
            const Clock::time_point expiry = idle_.front().expiry;
            curl::Easy expired;
            if (expiry <= Clock::now()) {
                expired = std::move(idle_.front().easy);
                idle_.pop_front();
            }
            lock.unlock();
            expired.reset();
            std::this_thread::sleep_until(expiry);
            lock.lock();
        }
        sweeping_ = false;
    }

    std::mutex mutex_;
    std::deque<Idle> idle_;
    bool sweeping_ = false;
};

IdleHandles& idleHandles() {
    static auto& handles = *new IdleHandles;
    return handles;
}

}  // namespace

CURLSH* QFHttpClientCurl_globalInit() {
    static CURLSH* const share = makeShare();
    return share;
}

curl::Easy borrowEasyHandle() {
    curl::Easy easy = idleHandles().take();
    if (!easy) easy = curl::makeEasy();
    curl::set(easy.get(), CURLOPT_SHARE, QFHttpClientCurl_globalInit());
    return easy;
}

void returnEasyHandle(curl::Easy easy) {
    const bool connected = curl::info<curl_socket_t>(easy.get(), CURLINFO_ACTIVESOCKET) != CURL_SOCKET_BAD;
    // The reset forgets this option without freeing it.
    curl::set<const char*>(easy.get(), CURLOPT_COOKIEFILE, nullptr);
    curl_easy_reset(easy.get());
    if (connected) idleHandles().keep(std::move(easy));
}

}  // namespace qf::http
