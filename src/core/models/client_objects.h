// A client's factories and models as Lua objects, the same for a processor's universe and for the main universe.

#pragma once

#include "core/lua/binding/object.h"
#include "core/models/data.h"

namespace qf::models {

struct FactoryObject {
    Handle<QFModels_Factory, QFModels_Factory_clientClose> factory;
};

/// Its address is the model's context, and its environment is the observer table.
struct ModelObject {
    Handle<QFModels_Model, QFModels_Model_clientClose> model;
};

/// What sets one kind of client apart.
struct ClientKind {
    const lua::Class<ModelObject>& modelClass;
    QFModels_Observer* observer;
    ModelData (*packValues)(lua_State* L, int firstIndex);
};

// The methods that open take (self, name, observer table, arguments...), and push the new model's object.
ModelObject& openModel(lua_State* L, const ClientKind& kind, const FactoryObject& self, const char* name);
ModelObject& openModel(lua_State* L, const ClientKind& kind, const ModelObject& self, const char* name);

/// For a method that takes (self, name, values...).
void postEvent(lua_State* L, const ClientKind& kind, const ModelObject& self, const char* name);

/// Closes the object, which is at index 1.
void closeModel(lua_State* L, ModelObject& self);

/// Pushes the observer table of a model's context; gives false instead if the object is closed or gone.
bool pushObserverTable(lua_State* L, const void* context);

}  // namespace qf::models
