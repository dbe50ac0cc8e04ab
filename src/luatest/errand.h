#pragma once

#include <functional>
#include <future>

#include "core/threading/references.h"

namespace qf::luatest {

/// Runs `work` in the processor's universe, after what is queued there, and keeps the processor running until then.
/// The future is ready once that hold has been given up; it is false when the processor refused or dropped the work.
/// `whenOver`, if given, runs after that, on whichever thread gave up the hold.
std::future<bool> runOn(const StrongProcessor& processor, std::function<void(lua_State*)> work,
                        std::function<void()> whenOver = nullptr);

}  // namespace qf::luatest
