#pragma once

#include "base/ref.h"
#include "core/lua/binding/call.h"
#include "core/lua/thread_watch.h"

namespace qf::sqlite {

/// A Lua function that SQLite calls in the middle of its work. It runs on a Lua thread of its own, since the one that
/// is stepping is not known. Use and release it on its universe's thread.
class Hook : public RefCounted<Hook> {
public:
    /// Keeps the function at `index`.
    Hook(lua_State* L, int index);
    ~Hook();

    /// Calls the function with `argument`, if not null, and gives whether `accepts` holds for its result on top of the
    /// stack. An error counts as consent, and must not cross SQLite's frames anyway.
    bool consents(const char* argument, bool (*accepts)(lua_State*)) noexcept;

private:
    lua_State* thread_;
    lua::ThreadWatch* watch_;  ///< the universe's, if it is watched
};

}  // namespace qf::sqlite
