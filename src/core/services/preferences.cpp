/*
 * Serves preferences to Lua callers from a store that runs in a Lua state of its own. getValue_L
 * and setValue_L turn their arguments into Scalars, which carry values between the two states, and
 * call the one Preferences object. That object opens the store at first use and lets one thread in
 * at a time. Failures travel back as an Outcome and are raised in the caller's state only after
 * the mutex is free again.
 */
#include "core/services/preferences.h"

#include <mutex>
#include <variant>

#include "core/lua/binding/values.h"
#include "core/threading/processor_registry.h"
#include "quendal/core.h"
#include "quendal/packages.h"

namespace qf {
namespace {

/// A preference outside any universe. The caller's universe is never touched under the mutex, because a finalizer of
/// its own could come back for a preference.
using Scalar = std::variant<std::nullptr_t, bool, double, std::string>;

// Nil and a missing argument are the null scalar. An empty result means something else: a value
// such as a table, which cannot leave its universe.
std::optional<Scalar> toScalar(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return Scalar(nullptr);
    if (const auto flag = lua::toBoolean(L, index)) return Scalar(*flag);
    if (const auto number = lua::toNumber(L, index)) return Scalar(*number);
    if (const auto text = lua::toString(L, index)) return Scalar(std::string(*text));
    return std::nullopt;
}

void pushScalar(lua_State* L, const Scalar& scalar) {
    std::visit([L](const auto& value) { lua::push(L, value); }, scalar);
}

enum class Outcome { done, unavailable, notScalar, storeFailed };

class Preferences {
public:
    static Preferences& shared() {
        // Never deleted, so threads that still run at exit can go on using it.
        static auto& preferences = *new Preferences;
        return preferences;
    }

    Outcome get(const Scalar& key, Scalar& value) {
        const std::lock_guard lock(mutex_);
        if (!ensureOpen()) return Outcome::unavailable;
        const bool answered = inStore([&](lua_State* L) {
            lua_getfield(L, LUA_REGISTRYINDEX, "getValue");
            pushScalar(L, key);
            lua_call(L, 1, 1);
            // Reached only when the call succeeded, so after a failure `value` is what the caller
            // passed in. An answer that is no scalar reads as nil.
            value = toScalar(L, -1).value_or(nullptr);
        });
        return answered ? Outcome::done : Outcome::storeFailed;
    }

    Outcome set(const Scalar& key, const std::optional<Scalar>& value) {
        const std::lock_guard lock(mutex_);
        if (!ensureOpen()) return Outcome::unavailable;
        // Tested after opening, so a store that cannot open is reported first, even for a value
        // that is no scalar.
        if (!value) return Outcome::notScalar;
        const bool stored = inStore([&](lua_State* L) {
            lua_getfield(L, LUA_REGISTRYINDEX, "setValue");
            pushScalar(L, key);
            pushScalar(L, *value);
            lua_call(L, 2, 0);
        });
        if (!stored) return Outcome::storeFailed;
        // Sent only after the store took the value. The old value is not compared, so setting the
        // same one again is announced too.
        if (watching_) broadcastExternalMessage(selector("KSPrefsImp_userDefaultsDidChange"), nullptr);
        return Outcome::done;
    }

    void startWatching() {
        const std::lock_guard lock(mutex_);
        watching_ = true;
    }

    void close() {
        const std::lock_guard lock(mutex_);
        if (state_) closeUniverse();
    }

private:
    // Needs an open state, so callers go through ensureOpen first. The body runs protected because
    // a Lua error outside a protected call would end the process.
    bool inStore(auto body) {
        if (lua::protect(state_, [&] { body(state_); }) == 0) return true;
        // Takes the error value off, since this state lives long and its stack would otherwise
        // grow with each failure.
        lua_pop(state_, 1);
        return false;
    }

    /// There is one attempt: preferences that failed to open, or were closed, stay unavailable.
    bool ensureOpen() {
        // The flag is set before the attempt and not reset by closeUniverse, which is what limits
        // the store to a single opening.
        if (!std::exchange(openAttempted_, true)) {
            state_ = luaL_newstate();
            if (state_) universe_ = HxLuaUniverse_attachToLuaState(state_, 0, QFCore_getHxKernelDebugger(), "KSPrefs");
            // Covers both a universe that did not attach and a store that did not load. Either way
            // state_ ends up null, and that is what later calls test.
            if (state_ && !(universe_ && inStore(loadStore))) closeUniverse();
        }
        return state_ != nullptr;
    }

    static void loadStore(lua_State* L) {
        // Set before the `require`, so that the global is there when the store's code is loaded.
        lua_pushboolean(L, false);
        lua_setglobal(L, "DEBUG");
        ksl_prepareUniverse(L);
        lua_getglobal(L, "require");
        lua_pushliteral(L, "KSPrefsImpLua");
        lua_call(L, 1, 1);
        keepFunction(L, "fromNativeCodeGetValue", "getValue");
        keepFunction(L, "fromNativeCodeSetValue", "setValue");
    }

    // Expects the module's table on top of the stack and leaves it there, so calls can follow each
    // other. The registry keeps the function alive and lets get and set find it without the
    // module.
    static void keepFunction(lua_State* L, const char* field, const char* registryName) {
        lua_getfield(L, -1, field);
        // Raised inside inStore, so a missing function makes the opening fail.
        if (lua_isnil(L, -1)) luaL_error(L, "No entry for KSPrefsImpLua.%s", field);
        lua_setfield(L, LUA_REGISTRYINDEX, registryName);
    }

    void closeUniverse() {
        // The state is closed directly only when no universe was attached to it.
        universe_ ? HxLuaUniverse_close(universe_) : lua_close(state_);
        universe_ = nullptr;
        state_ = nullptr;
    }

    std::mutex mutex_;
    HxLuaUniverse* universe_ = nullptr;
    lua_State* state_ = nullptr;
    bool openAttempted_ = false;
    bool watching_ = false;
};

/// A number counts as its text.
Scalar checkKey(lua_State* L) {
    return Scalar(std::string(lua::checkStringOrNumber(L, 1)));
}

int getValue_L(lua_State* L) {
    Scalar value;
    // The key is converted before get takes the mutex, so an error raised for a bad argument
    // cannot leave it locked.
    const Outcome outcome = Preferences::shared().get(checkKey(L), value);
    if (outcome == Outcome::unavailable) lua::raise(L, "getValue_L failed to load prefs support");
    if (outcome == Outcome::storeFailed) lua::raise(L, "getValue call failed to retrieve prefs");
    pushScalar(L, value);
    return 1;
}

int setValue_L(lua_State* L) {
    const Outcome outcome = Preferences::shared().set(checkKey(L), toScalar(L, 2));
    if (outcome == Outcome::unavailable) lua::raise(L, "setValue_L failed to load prefs support");
    if (outcome == Outcome::notScalar)
        lua::raise(L, "prefs values must be scalar types only (boolean, number, string)");
    if (outcome == Outcome::storeFailed) lua::raise(L, "setValue call failed to store prefs");
    return 0;
}

int startWatchingPrefs_L(lua_State*) {
    Preferences::shared().startWatching();
    return 0;
}

}  // namespace

int openPreferences_L(lua_State* L) {
    static constexpr luaL_Reg kFunctions[] = {
        {"getValue", lua::entry<getValue_L>},
        {"setValue", lua::entry<setValue_L>},
        {"startWatchingPrefs", lua::entry<startWatchingPrefs_L>},
        {},
    };
    return lua::pushModule(L, kFunctions);
}

void closePreferences() {
    Preferences::shared().close();
}

}  // namespace qf
