#include "core/services/capabilities.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "core/lua/binding/values.h"

namespace qf {
namespace {

using OptionalText = std::optional<std::string_view>;

struct Filter {
    std::string id;
    /// "Module.function", or empty while the filter is switched off.
    std::string function;
};

class QFCapabilitiesState {
public:
    static QFCapabilitiesState& shared() {
        static auto& state = *new QFCapabilitiesState;
        return state;
    }

    void set(std::string_view key, OptionalText value) {
        const std::lock_guard lock(mutex_);
        if (!value) {
            capabilities_.erase(std::string(key));
        } else if (std::string& stored = capabilities_[std::string(key)]; stored != *value) {
            stored = *value;
        }
    }

    /// Gives what `read` makes of the value, or of NULL, under the lock.
    auto withValue(std::string_view key, auto read) {
        const std::lock_guard lock(mutex_);
        const auto found = capabilities_.find(key);
        return read(found == capabilities_.end() ? nullptr : &found->second);
    }

    bool addFilter(std::string_view key, std::string_view id, OptionalText function) {
        if (function && function->find('.') == std::string_view::npos) return false;
        const std::lock_guard lock(mutex_);
        std::vector<Filter>& chain = filters_[std::string(key)];
        auto filter = std::find_if(chain.begin(), chain.end(), [id](const Filter& known) { return known.id == id; });
        if (filter == chain.end()) filter = chain.insert(filter, {std::string(id)});
        filter->function = function.value_or("");
        return true;
    }

    std::vector<Filter> filters(std::string_view key) {
        const std::lock_guard lock(mutex_);
        const auto found = filters_.find(key);
        return found == filters_.end() ? std::vector<Filter>() : found->second;
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> capabilities_;
    std::map<std::string, std::vector<Filter>, std::less<>> filters_;
};

OptionalText unlessNull(const char* text) {
    return text ? OptionalText(text) : std::nullopt;
}

std::string_view checkText(lua_State* L, int index, const char* expected) {
    if (!lua_isstring(L, index)) luaL_typerror(L, index, expected);
    return lua::checkStringOrNumber(L, index);
}

std::string_view checkKey(lua_State* L) {
    return checkText(L, 1, "String Key");
}

OptionalText checkTextOrNil(lua_State* L, int index) {
    return lua_isnoneornil(L, index) ? std::nullopt : OptionalText(checkText(L, index, "String Value or Nil"));
}

int setCapability_L(lua_State* L) {
    const std::string_view key = checkKey(L);
    QFCapabilitiesState::shared().set(key, checkTextOrNil(L, 2));
    return 0;
}

int getCapability_L(lua_State* L) {
    lua::push(L, capability(checkKey(L)));
    return 1;
}

int addFilter_L(lua_State* L) {
    const std::string_view key = checkKey(L);
    const std::string_view id = checkText(L, 2, "String Filter Id");
    // A number is read as its text in its slot, and the error names what was given.
    const char* given = luaL_typename(L, 3);
    if (!QFCapabilitiesState::shared().addFilter(key, id, checkTextOrNil(L, 3))) {
        luaL_argerror(L, 3, lua_pushfstring(L, "Namespace.funcName string expected, got %s", given));
    }
    return 0;
}

/// Replaces all the values on the stack by what the named function makes of them.
void applyFilter(lua_State* L, std::string_view function) {
    const size_t dot = function.find('.');
    if (dot == std::string_view::npos) return;
    luaL_checkstack(L, 2, "too many values for a filter");
    lua_getglobal(L, "require");
    lua::push(L, function.substr(0, dot));
    lua_call(L, 1, 1);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua::push(L, function.substr(dot + 1));
    lua_gettable(L, -2);
    lua_insert(L, 1);
    lua_pop(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
}

int callFilters_L(lua_State* L) {
    const std::vector<Filter> chain = QFCapabilitiesState::shared().filters(checkKey(L));
    lua_remove(L, 1);
    for (const Filter& filter : chain) applyFilter(L, filter.function);
    return lua_gettop(L);
}

constexpr luaL_Reg kFunctions[] = {
    {"setCapability", lua::entry<setCapability_L>},
    {"getCapability", lua::entry<getCapability_L>},
    {"addFilter", lua::entry<addFilter_L>},
    {"callFilters", lua::entry<callFilters_L>},
    {},
};

}  // namespace

std::optional<std::string> capability(std::string_view key) {
    return QFCapabilitiesState::shared().withValue(
        key, [](const std::string* value) { return value ? std::optional(*value) : std::nullopt; });
}

}  // namespace qf

using namespace qf;

int QFCapabilities_setCapability(const char* key, const char* value) {
    if (!key) return 0;
    QFCapabilitiesState::shared().set(key, unlessNull(value));
    return 1;
}

const char* QFCapabilities_getCapability(const char* key) {
    if (!key) return nullptr;
    return QFCapabilitiesState::shared().withValue(
        key, [](const std::string* value) { return value ? value->c_str() : nullptr; });
}

int QFCapabilities_addFilter(const char* key, const char* filterId, const char* functionName) {
    return key && filterId && QFCapabilitiesState::shared().addFilter(key, filterId, unlessNull(functionName));
}

int QFCapabilitiesImp_createNamespace(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}
