#include "sqlite/hook.h"

namespace qf::sqlite {

// The registry maps the thread to the function, which keeps both alive.

Hook::Hook(lua_State* L, int index) : thread_(lua_newthread(L)), watch_(lua::ThreadWatch::find(L)) {
    lua_pushvalue(L, index);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

Hook::~Hook() {
    lua_pushthread(thread_);
    lua_pushnil(thread_);
    lua_rawset(thread_, LUA_REGISTRYINDEX);
}

bool Hook::consents(const char* argument, bool (*accepts)(lua_State*)) noexcept {
    const Ref<Hook> whileItRuns(this);  // the function may replace or remove itself
    const lua::StackGuard guard(thread_);
    const lua::ThreadWatch::Switch running(watch_, thread_);
    bool accepted = false;
    const int status = lua::protect(thread_, [&] {
        lua_pushthread(thread_);
        lua_rawget(thread_, LUA_REGISTRYINDEX);
        if (argument) lua_pushstring(thread_, argument);
        lua_call(thread_, argument ? 1 : 0, 1);
        accepted = accepts(thread_);
    });
    return accepted || status != 0;
}

}  // namespace qf::sqlite
