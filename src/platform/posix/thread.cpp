/*
 * Starts detached threads, handing each its name and body in one heap object. The new thread owns
 * that object once pthread_create succeeds; until then the starter does.
 */
#include "platform/thread.h"

#include <pthread.h>

#include <memory>
#include <string>

namespace qf::platform {
namespace {

constexpr size_t kStackBytes = size_t{8} << 20;
// Linux allows 16 bytes for a thread's name with its NUL, and refuses a longer one instead of
// cutting it.
constexpr size_t kLongestName = 15;

struct ThreadStart {
    std::string name;
    std::function<void()> body;
};

void* runThread(void* argument) {
    const std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
    pthread_setname_np(pthread_self(), start->name.c_str());
    start->body();
    return nullptr;
}

}  // namespace

std::error_code startThread(std::string_view name, std::function<void()> body) {
    // A name of 20 bytes loses its first 5.
    if (name.size() > kLongestName) name.remove_prefix(name.size() - kLongestName);
    auto* start = new ThreadStart{std::string(name), std::move(body)};

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kStackBytes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread{};
    const int error = pthread_create(&thread, &attributes, runThread, start);
    pthread_attr_destroy(&attributes);

    // runThread never ran, so nothing else will free this.
    if (error != 0) delete start;
    // pthread_create returns its error and does not set errno; 0 makes a code that means success.
    return {error, std::generic_category()};
}

}  // namespace qf::platform
