// QFArgumentsImp: checks the parameters of a running Lua function against type specs.

#include <algorithm>
#include <climits>

#include "core/utils/modules.h"
#include "core/utils/type_spec.h"

namespace qf {
namespace {

/// A function on the call stack, to whose caller a failed check is reported.
class CheckedFunction {
public:
    /// Takes the level from argument 1, if that is a number.
    explicit CheckedFunction(lua_State* L) : L_(L) {
        if (!HxLua_isNumberNoConvert(L, 1)) return;
        // Capped one below `INT_MAX` because `fail` adds 1 to the level. A negative level is kept,
        // and `find` refuses it.
        level_ = std::min(saturateTo<int>(lua_tonumber(L, 1)), INT_MAX - 1);
        firstArgument_ = 2;
    }

    /// The index of the argument after the level.
    int firstArgument() const { return firstArgument_; }

    // Gives false for a negative level or one beyond the stack's depth; `frame` is not to be used
    // then.
    bool find(lua_Debug& frame) const { return level_ >= 0 && lua_getstack(L_, level_, &frame); }

    const char* name() const {
        lua_Debug frame;
        if (!find(frame) || !lua_getinfo(L_, "n", &frame)) lua::raise(L_, "Error reporting argument checking error");
        return frame.name ? frame.name : "?";
    }

    // Does not return, and the checks rely on that: code after a failed one assumes that the value
    // was good. With level 1, the function that called the checker, the position put before the
    // message is that of level 2, its caller. The format may use only what `lua_pushfstring`
    // knows, such as `%d` and `%s`.
    template <class... Arguments>
    void fail(const char* format, Arguments... arguments) const {
        luaL_where(L_, level_ + 1);
        lua_pushfstring(L_, format, arguments...);
        lua_concat(L_, 2);
        lua_error(L_);
    }

private:
    lua_State* L_;
    int level_ = 1;
    int firstArgument_ = 1;
};

struct Parameter {
    int number;
    const char* name;
};

/// A complaint about a field, of a parameter and of a table on its own.
struct FieldComplaint {
    const char* ofParameter;
    const char* ofTable;
};

// Both texts of a complaint take the same details in the same order. Only the lead differs:
// number, parameter name and function name in the first, the function name alone in the second.
constexpr FieldComplaint kBadKey = {
    "Bad table check key for parameter #%d (%s) to %s. String expected. Got %s.",
    "Bad table check key in %s. String expected. Got %s.",
};
constexpr FieldComplaint kBadSpec = {
    "Bad table check type for parameter #%d (%s) to %s for key '%s'. String expected. Got %s.",
    "Bad table check type in %s for key '%s'. String expected. Got %s.",
};
constexpr FieldComplaint kBadValue = {
    "Bad table value for parameter #%d (%s) to %s for key '%s'. %s expected. Got %s.",
    "Bad table value in %s for key '%s'. %s expected. Got %s.",
};

// Goes through the specs, not the table, so a field without a spec is not looked at. The stack is
// left as it was found.
void checkFields(lua_State* L, const CheckedFunction& function, int specs, int table,
                 const std::optional<Parameter>& parameter) {
    const auto fail = [&](const FieldComplaint& complaint, auto... details) {
        if (parameter) {
            function.fail(complaint.ofParameter, parameter->number, parameter->name, function.name(), details...);
        } else {
            function.fail(complaint.ofTable, function.name(), details...);
        }
    };
    // Fixed slots for each round: with 3 values on the stack, `lua_next` puts the key at 4 and its
    // spec at 5, and the field's value lands at 6. Cutting back to the key leaves `lua_next` what
    // it needs to go on.
    const int key = lua_gettop(L) + 1, spec = key + 1, value = key + 2;
    for (lua_pushnil(L); lua_next(L, specs); lua_settop(L, key)) {
        // Must come before any `lua_tostring` on the key, which would turn a number into a string
        // in place and confuse `lua_next`.
        if (lua_type(L, key) != LUA_TSTRING) fail(kBadKey, luaL_typename(L, key));
        if (lua_type(L, spec) != LUA_TSTRING) fail(kBadSpec, lua_tostring(L, key), luaL_typename(L, spec));
        lua_pushvalue(L, key);
        lua_rawget(L, table);
        // A missing field is nil here, so its spec decides whether it may be left out.
        if (!matchesTypeSpec(L, value, spec)) {
            fail(kBadValue, lua_tostring(L, key), lua_tostring(L, spec), luaL_typename(L, value));
        }
    }
}

void checkParameter(lua_State* L, const CheckedFunction& function, const lua_Debug& frame, int number, int spec) {
    const bool hasFields = lua_istable(L, spec);
    // The text must end in a NUL, because `fail` passes its `data()` to a `%s`.
    const std::string_view expected = hasFields ? "table" : lua::checkString(L, spec);
    const auto fail = [&](const char* name, const char* found) {
        function.fail("bad argument #%d (%s) to %s (%s expected, got %s)", number, name, function.name(),
                      expected.data(), found);
    };

    // Parameters are a function's first locals, so the parameter's number is also the local's.
    // This reads the current value: if the function has assigned to the parameter before the
    // check, the new value is checked.
    const char* name = lua_getlocal(L, &frame, number);
    if (!name) {
        // With no such local nothing was pushed, so there is nothing to pop. Only a spec that
        // starts with `?` lets this pass; a table of fields does not, and neither does `_`.
        if (!expected.starts_with('?')) fail("(no active variable)", "nothing");
        return;
    }
    const int value = lua_gettop(L);
    // `_` accepts whatever the parameter holds, nil included.
    const bool matches = hasFields ? lua_istable(L, value) : expected == "_" || matchesTypeSpec(L, value, spec);
    if (!matches) fail(name, luaL_typename(L, value));
    if (hasFields) checkFields(L, function, spec, value, Parameter{number, name});
    lua_pop(L, 1);
}

int check_L(lua_State* L) {
    const CheckedFunction function(L);
    lua_Debug frame;
    if (!function.find(frame)) lua::raise(L, "QFArguments.check must be called from within a Lua function");
    // Specs and parameters advance together. For `check(1, "string", "?number")` the spec at index
    // 2 goes with parameter 1, and the one at index 3 with parameter 2.
    for (int spec = function.firstArgument(), last = lua_gettop(L), number = 1; spec <= last; ++spec, ++number) {
        checkParameter(L, function, frame, number, spec);
    }
    return 0;
}

int checkTable_L(lua_State* L) {
    const CheckedFunction function(L);
    const int specs = function.firstArgument(), table = specs + 1;
    luaL_checktype(L, specs, LUA_TTABLE);
    luaL_checktype(L, table, LUA_TTABLE);
    // Drops extra arguments, so that the checked table is on top and becomes the result.
    lua_settop(L, table);
    checkFields(L, function, specs, table, std::nullopt);
    return 1;
}

int registerChecker_L(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    if (!lua_isfunction(L, 2) && !lua_istable(L, 2)) luaL_typerror(L, 2, "function or table");
    lua_pushvalue(L, 1);
    lua_rawget(L, kCheckers);
    // A name that is taken is refused, not replaced: it has to be unregistered first.
    if (!lua_isnil(L, -1)) luaL_argerror(L, 1, lua_pushfstring(L, "checker already exists for %s", name));
    // Drops the nil just looked up, which leaves the name and the checker as the key and value for
    // `lua_rawset`.
    lua_settop(L, 2);
    lua_rawset(L, kCheckers);
    return 0;
}

int unregisterChecker_L(lua_State* L) {
    lua::checkStringOrNumber(L, 1);
    lua_settop(L, 1);
    // Storing nil removes the entry, and does nothing if the name was not registered.
    lua_pushnil(L);
    lua_rawset(L, kCheckers);
    return 0;
}

constexpr luaL_Reg kFunctions[] = {
    {"check", lua::entry<check_L>},
    {"checkTable", lua::entry<checkTable_L>},
    {"registerChecker", lua::entry<registerChecker_L>},
    {"unregisterChecker", lua::entry<unregisterChecker_L>},
    {},
};

}  // namespace

int openQFArgumentsImp_L(lua_State* L) {
    return pushMatchingModule(L, kFunctions);
}

}  // namespace qf
