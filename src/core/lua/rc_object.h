// Proxies for the library's own reference-counted objects; quendal/rc_object.h has the exported functions.
//
//     const QFLuaRCObjectClass kFolderClass = {"QFFolder", lua::retention<Folder>, kFolderMethods};
//     lua::pushProxy(L, kFolderClass, makeRef<Folder>(path));
//     Folder& self = lua::checkProxied<Folder>(L, 1, kFolderClass);

#pragma once

#include "base/ref.h"
#include "quendal/rc_object.h"

namespace qf::lua {

/// The retention function of a class whose objects are `RefCounted`.
template <class T>
void retention(const QFLuaRCObjectClass*, void* object, int delta) {
    delta > 0 ? static_cast<T*>(object)->retain() : static_cast<T*>(object)->release();
}

/// Pushes the object's proxy, or nil.
template <class T>
void pushProxy(lua_State* L, const QFLuaRCObjectClass& type, Ref<T> object) {
    qflrco_pushRCObjectProxyAssumingOwnership(L, &type, object.leak(), nullptr);
}

/// The object of a live proxy of the class, borrowed from it. Raises for any other value.
template <class T>
T& checkProxied(lua_State* L, int index, const QFLuaRCObjectClass& type) {
    return *static_cast<T*>(qflrco_checkTempRCObject(L, index, &type));
}

}  // namespace qf::lua
