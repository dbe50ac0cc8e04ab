// The server whose models are Lua code on a message processor.

#include <string_view>

#include "core/lua/binding/object.h"
#include "core/lua/binding/registry.h"
#include "core/models/data.h"
#include "core/models/dispatch.h"
#include "quendal/lua_support.h"

namespace qf::models {
namespace {

/// The server's side of a model, as its Lua code sees it. Once bound, its environment is the Lua model.
struct ModelStub {
    Handle<QFModels_Model, QFModels_Model_serverClose> model;
    bool isBound = false;
};

lua::RegistryKey stubsKey;
lua::RegistryKey asModelKey;

/// Pushes the table of the open models' stubs, which keeps them alive.
void pushStubs(lua_State* L) {
    ksl_pushOrCreateTable(L, LUA_REGISTRYINDEX, &stubsKey);
}

/// Pops the top value into the model's entry there.
void setStubOf(lua_State* L, const QFModels_Model* model) {
    pushStubs(L);
    lua::pushPointer(L, model);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

/// Pushes the model's stub and gives it, or pushes nil.
ModelStub* pushStubOf(lua_State* L, const QFModels_Model* model) {
    pushStubs(L);
    lua::pushPointer(L, model);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    return static_cast<ModelStub*>(lua_touserdata(L, -1));
}

/// Pushes a method of the Lua model behind the stub at `stubIndex`, and that model as its first argument.
void pushModelMethod(lua_State* L, int stubIndex, const char* name) {
    lua_getfenv(L, stubIndex);
    lua_getfield(L, -1, name);
    lua_insert(L, -2);
}

int callCloseLuaModel_L(lua_State* L) {
    pushModelMethod(L, 1, "_closeLuaModel");
    lua_call(L, 1, 0);
    return 0;
}

/// The stub is at index 1.
int closeStub_L(ModelStub& stub, lua_State* L) {
    if (!stub.model) return 0;
    lua_pushnil(L);
    setStubOf(L, stub.model.get());
    stub.model.reset();
    if (stub.isBound) {
        lua_pushcfunction(L, callCloseLuaModel_L);
        lua_pushvalue(L, 1);
        lua_pcall(L, 1, 0, 0);
    }
    return 0;
}

int postData_L(ModelStub& stub, lua_State* L) {
    QFModels_Model_serverPostDataFromLua(stub.model.get(), L, 2);
    return 0;
}

int postError_L(ModelStub& stub, lua_State* L) {
    const char* text = lua_tostring(L, 2);
    QFModels_Model_serverPostError(stub.model.get(), text);
    return 0;
}

int postDone_L(ModelStub& stub, lua_State*) {
    QFModels_Model_serverPostDone(stub.model.get());
    return 0;
}

int setDeliverAllValues_L(ModelStub& stub, lua_State*) {
    QFModels_Model_serverSetDeliverAllValues(stub.model.get());
    return 0;
}

const lua::Method kStubMethods[] = {
    {"_postData", lua::method<postData_L>},
    {"_postError", lua::method<postError_L>},
    {"_postDone", lua::method<postDone_L>},
    {"_closeModelStub", lua::method<closeStub_L>},
    {"_setDeliverAllValues", lua::method<setDeliverAllValues_L>},
    {"__gc", lua::method<closeStub_L>},
    {},
};
const lua::Class<ModelStub> kStubClass({.name = "QFLuaModels_ModelStub", .methods = kStubMethods});

/// "model | wrapper", of which the bar and the wrapper are optional.
struct ModelName {
    explicit ModelName(std::string_view name) : whole(name), model(name) {
        const size_t bar = name.find('|');
        if (bar == name.npos) return;
        model = name.substr(0, bar);
        while (model.ends_with(' ')) model.remove_suffix(1);
        wrapper = name.substr(bar + 1);
        while (wrapper.starts_with(' ')) wrapper.remove_prefix(1);
    }

    std::string_view whole, model, wrapper;
};

/// Pushes the module "Module", or the field of "Module.field".
void pushResolved(lua_State* L, std::string_view path) {
    const size_t dot = path.find('.');
    lua_getglobal(L, "require");
    lua::push(L, path.substr(0, dot));
    lua_call(L, 1, 1);
    if (dot == path.npos) return;
    lua::push(L, path.substr(dot + 1));
    lua_gettable(L, -2);
    lua_remove(L, -2);
}

struct Opening {
    ModelName name;
    const QFModels_Model* parent;
    QFModels_ServerData* arguments;
};

/// Makes the Lua model and binds it. Arguments: the stub and the `Opening`.
int opener_L(lua_State* L) {
    constexpr int kStub = 1, kAsModel = 3, kFirstArgument = 4;
    const auto& opening = *static_cast<const Opening*>(lua_touserdata(L, 2));
    const ModelName& name = opening.name;
    ksl_pushCachedLuaFunction(L, &asModelKey, "QFLuaModelsImp", "asModel");
    const int argumentCount = pushValues(L, opening.arguments);
    luaL_checkstack(L, argumentCount + LUA_MINSTACK, "too many arguments for a model");
    const auto pushArguments = [&] {
        for (int i = 0; i < argumentCount; ++i) lua_pushvalue(L, kFirstArgument + i);
        return argumentCount;
    };
    const auto checkModelTable = [L] {
        if (!lua_istable(L, -1)) lua::raise(L, "Function that should have created a Lua model did not return a table.");
    };

    if (opening.parent) {
        if (!pushStubOf(L, opening.parent)) lua::raise(L, "Submodel does not exist: " + std::string(name.model));
        pushModelMethod(L, -1, "_openModel");
        lua::push(L, name.model);
        lua_call(L, 2 + pushArguments(), 1);
    } else {
        pushResolved(L, name.model);
        lua_call(L, pushArguments(), 1);
    }
    checkModelTable();

    lua_pushvalue(L, kAsModel);
    lua_insert(L, -2);
    lua::push(L, name.whole);
    if (!name.wrapper.empty()) pushResolved(L, name.wrapper);
    lua_call(L, name.wrapper.empty() ? 2 : 3 + pushArguments(), 1);
    checkModelTable();

    lua_setfenv(L, kStub);
    kStubClass.check(L, kStub).isBound = true;
    pushModelMethod(L, kStub, "_bindToModelStub");
    lua_pushvalue(L, kStub);
    lua_call(L, 2, 0);
    return 0;
}

/// The text of the error on top of the stack, or NULL. Pushes what it needs to keep the text alive.
const char* openErrorText(lua_State* L, int status) {
    // An exception that is not Lua's leaves no error value.
    if (status < 0) return "An unknown error occurred during model open";
    if (lua_isstring(L, -1)) return lua_tostring(L, -1);
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, -2);
    return lua_pcall(L, 1, 1, 0) == 0 ? lua_tostring(L, -1) : nullptr;
}

struct QFLuaModels_Server : QFModels_Server {
    StrongProcessor processor;
    /// The Lua state of the work that is running.
    lua_State* state = nullptr;
};

/// Runs `body` on an empty stack. Errors of the models' code are nobody's to report.
void runQuietly(QFModels_Server* server, auto body) {
    lua_State* L = static_cast<QFLuaModels_Server*>(server)->state;
    if (lua::protect(L, [&] { body(L); }) != 0) lua_pop(L, 1);
}

bool dispatch(QFModels_Server* base, bool atFront, QFModels_ServerFunction fn, void* arg, QFModels_Cleanup cleanup) {
    auto* server = static_cast<QFLuaModels_Server*>(base);
    const Placement placement = atFront ? Placement::front : Placement::back;
    return dispatchToProcessor(server->processor, placement, server, fn, {arg, cleanup});
}

void openModel(QFModels_Server* server, QFModels_Model* model, QFModels_Model* parent, const char* name,
               QFModels_ServerData* arguments) {
    Handle<QFModels_Model, QFModels_Model_serverClose> serverSide(model);
    runQuietly(server, [&](lua_State* L) {
        ModelStub& stub = kStubClass.push(L, std::move(serverSide));
        const Opening opening{ModelName(name ? name : ""), parent, arguments};
        lua_pushcfunction(L, lua::entry<opener_L>);
        lua_pushvalue(L, 1);
        lua::pushPointer(L, &opening);
        if (const int status = lua_pcall(L, 2, 0, 0)) {
            const char* text = openErrorText(L, status);
            QFModels_Model_serverPostError(stub.model.get(), text);
            closeStub_L(stub, L);
        } else if (stub.model) {
            setStubOf(L, model);
        }
    });
}

void closeModel(QFModels_Server* server, QFModels_Model* model) {
    runQuietly(server, [model](lua_State* L) {
        if (ModelStub* stub = pushStubOf(L, model)) {
            closeStub_L(*stub, L);
        } else {
            QFModels_Model_serverClose(model);
        }
    });
}

void receiveEvent(QFModels_Server* server, QFModels_Model* model, const char* name, QFModels_ServerData* data) {
    runQuietly(server, [=](lua_State* L) {
        if (!pushStubOf(L, model)) return;
        pushModelMethod(L, 1, "_receiveEvent");
        lua::push(L, name);
        lua_call(L, 2 + pushValues(L, data), 0);
    });
}

constexpr QFModels_ServerOperations kOperations = {
    dispatch, deleteAs<QFLuaModels_Server>, openModel, closeModel, receiveEvent,
};

}  // namespace
}  // namespace qf::models

QFModels_Server* QFLuaModels_createServer(QFMessaging_Processor* processor) {
    return new qf::models::QFLuaModels_Server{{&qf::models::kOperations}, qf::strongRef(processor)};
}
