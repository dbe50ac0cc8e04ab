/*
 * Opens, messages and closes a client's models, each held by a Lua object. The object's address
 * serves as the model's context, and a weak registry table leads from that address back to the
 * object, whose environment is the observer table. Opening enters the object there before the
 * native call, and closing takes it out, after which its context leads nowhere.
 */
#include "core/models/client_objects.h"

#include "core/lua/binding/registry.h"
#include "quendal/lua_support.h"

namespace qf::models {
namespace {

// Opening takes self at 1, the name at 2, the observer table at 3 and the arguments from 4. Events
// have no observer table, so their values start at 3.
constexpr int kObserverTable = 3;
constexpr int kFirstOpenArgument = 4;
constexpr int kFirstEventValue = 3;

lua::RegistryKey objectsKey;

/// Pushes the weak table that leads from a context to its open object.
void pushObjects(lua_State* L) {
    // Being weak, the table does not keep an open object alive.
    ksl_pushOrCreateFullyWeakTable(L, LUA_REGISTRYINDEX, &objectsKey);
}

ModelObject& pushModelObject(lua_State* L, const ClientKind& kind) {
    ModelObject& object = kind.modelClass.push(L);
    lua_pushvalue(L, kObserverTable);
    lua_setfenv(L, -2);
    pushObjects(L);
    lua::pushPointer(L, &object);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return object;
}

}  // namespace

// In each of these, self is read last: whatever allocates can run a finalizer, and that can close self.

ModelObject& openModel(lua_State* L, const ClientKind& kind, const FactoryObject& self, const char* name) {
    // Packed before the object is made, so a value that cannot be packed raises with nothing to
    // undo.
    ModelData arguments = kind.packValues(L, kFirstOpenArgument);
    ModelObject& object = pushModelObject(L, kind);
    object.model.reset(
        QFModels_Factory_clientOpenModel(self.factory.get(), name, arguments.release(), kind.observer, &object));
    return object;
}

ModelObject& openModel(lua_State* L, const ClientKind& kind, const ModelObject& self, const char* name) {
    ModelData arguments = kind.packValues(L, kFirstOpenArgument);
    ModelObject& object = pushModelObject(L, kind);
    object.model.reset(
        QFModels_Model_clientOpenModel(self.model.get(), name, arguments.release(), kind.observer, &object));
    return object;
}

void postEvent(lua_State* L, const ClientKind& kind, const ModelObject& self, const char* name) {
    ModelData values = kind.packValues(L, kFirstEventValue);
    QFModels_Model_clientPostEvent(self.model.get(), nullptr, name, values.release());
}

void closeModel(lua_State* L, ModelObject& self) {
    self.model.reset();
    pushObjects(L);
    lua::pushPointer(L, &self);
    lua_pushnil(L);
    lua_rawset(L, -3);
    // A closed object must not keep its observer alive.
    lua_newtable(L);
    // An environment has to be a table, so an empty one replaces the observer's rather than nil.
    lua_setfenv(L, 1);
    lua_pop(L, 1);
}

bool pushObserverTable(lua_State* L, const void* context) {
    pushObjects(L);
    lua::pushPointer(L, context);
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 2);
        return false;
    }
    lua_getfenv(L, -1);
    // Puts the observer table in the place of the weak table; the pop then removes the object,
    // which leaves one value.
    lua_replace(L, -3);
    lua_pop(L, 1);
    return true;
}

}  // namespace qf::models
