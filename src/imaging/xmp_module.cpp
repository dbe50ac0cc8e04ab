// The module QFXmpImp, and the life of its QFXmp objects.

#include "imaging/xmp_module.h"

#include "core/lua/binding/object.h"
#include "imaging/modules.h"
#include "imaging/xmp_failure.h"
#include "imaging/xmp_methods.h"
#include "xmp/glue/glue.h"

namespace qf::imaging {

using namespace xmp;

namespace {

// The one piece of state behind a Lua object. `close_L` clears the reference, `factory_L` and
// `parse_L` set it, and `framed` tests it before each method.
struct QFXmp {
    /// Null once the object is closed.
    Ref<XMPMeta> meta;
};

/// What a method's failure messages call it.
struct Operation {
    // A string literal cannot be a template argument, but a structure that holds its characters
    // can. A name of more than 31 characters does not compile.
    static constexpr size_t kLongestName = 31;
    char name[kLongestName + 1];
};

/// The frame of every method: a closed object and a failure both become false, a kind and a message.
template <int (*body)(QFXmp&, lua_State*), Operation operation>
int framed(void* payload, lua_State* L) {
    QFXmp& self = *static_cast<QFXmp*>(payload);
    if (!self.meta) return lua::results(L, false, "Closed", "DirectObject has been closed");
    try {
        // A Lua error that is thrown in here also lands in the handler below, which passes it on.
        return body(self, L);
    } catch (...) {
        return pushXmpFailure(L, operation.name);
    }
}

template <int (*body)(XMPMeta&, lua_State*)>
int withMeta(QFXmp& self, lua_State* L) {
    // Any call into Lua may run a finalizer that closes the object.
    const Ref<XMPMeta> meta = self.meta;
    // If the object is closed during the call, the body finishes on this tree and the next call is
    // answered with "Closed".
    return body(*meta, L);
}

// For methods that only use the tree. Closing and parsing replace the reference itself, so they
// are framed directly on the `QFXmp`.
template <int (*body)(XMPMeta&, lua_State*), Operation operation>
constexpr HxDirectObjectFunction method = framed<withMeta<body>, operation>;

// Serves both `_close` and the finalizer. On an object that is already closed `framed` answers
// first, so this runs once at most.
int close_L(QFXmp& self, lua_State* L) {
    self.meta.reset();
    return lua::results(L, true);
}

/// Parses into a new tree, so that a failure leaves the old one.
int parse_L(QFXmp& self, lua_State* L) {
    const size_t length = lua_objlen(L, 2);
    // Tested before the length is narrowed to 32 bits. `kZeroTerminated` itself is refused too,
    // because as a length it has a meaning of its own.
    if (length >= kZeroTerminated) fail(ErrorId::BadParam, "Parse buffer too large");
    Ref<XMPMeta> parsed = XMPGlue_CreateMeta().orThrow();
    XMPGlue_ParseFromBuffer(*parsed, lua_tostring(L, 2), static_cast<uint32_t>(length)).orThrow();
    // Reached only after a complete parse. A method still running on the old tree holds its own
    // reference to it.
    self.meta = std::move(parsed);
    return lua::results(L, true);
}

/// Leaves construction to the application's own QFXmp module.
int privateConstructor_L(lua_State* L) {
    // Counted before anything is pushed. With arguments a and b the stack grows to a, b, module,
    // constructor; the insert makes it constructor, a, b, module; the pop drops the module, and
    // the call takes the 2 arguments.
    const int argumentCount = lua_gettop(L);
    lua_getglobal(L, "require");
    lua::push(L, "QFXmp");
    lua_call(L, 1, 1);
    lua_getfield(L, -1, "< private constructor >");
    lua_insert(L, 1);
    lua_pop(L, 1);
    lua_call(L, argumentCount, 0);
    return 0;
}

// Each row joins the name that Lua sees to the name used in failure messages, so a failing
// `_parse` reports "XMP Error in parse". The empty row ends the list.
constexpr lua::Method kMethods[] = {
    {"__gc", framed<close_L, Operation{"close"}>},
    {"_close", framed<close_L, Operation{"close"}>},
    {"_parse", framed<parse_L, Operation{"parse"}>},
    {"_serialize", method<serialize_L, Operation{"serialize"}>},
    {"_get", method<get_L, Operation{"get"}>},
    {"_set", method<set_L, Operation{"set"}>},
    {"_getStruct", method<getStruct_L, Operation{"get"}>},
    {"_setStruct", method<setStruct_L, Operation{"setStruct"}>},
    {"_getLocalizedText", method<getLocalizedText_L, Operation{"getLocalizedText"}>},
    {"_setLocalizedText", method<setLocalizedText_L, Operation{"setLocalizedText"}>},
    {"_getStringList", method<getStringList_L, Operation{"getStringList"}>},
    {"_setStringList", method<setStringList_L, Operation{"setStringList"}>},
    {"_composeArrayItemPath", method<composeArrayItemPath_L, Operation{"composeArrayItemPath"}>},
    {"_composeStructFieldPath", method<composeStructFieldPath_L, Operation{"composeStructFieldPath"}>},
    {"_countArrayItems", method<countArrayItems_L, Operation{"countArrayItems"}>},
    {"_appendArrayItem", method<appendArrayItem_L, Operation{"appendArrayItem"}>},
    {"_deleteArrayItem", method<deleteArrayItem_L, Operation{"deleteArrayItem"}>},
    {"_hasProperty", method<hasProperty_L, Operation{"set"}>},
    {},
};

constexpr lua::Class<QFXmp> kClass({.name = "QFXmp",
                                    .reservedFunction = lua::entry<privateConstructor_L>,
                                    .methods = kMethods});

// There is no object to frame yet, so this catches failures itself and reports them in the same
// three-result form.
int factory_L(lua_State* L) {
    try {
        QFXmp& object = kClass.push(L);
        // If this throws, the object already pushed stays without a tree, which its methods and
        // finalizer treat as closed.
        object.meta = XMPGlue_CreateMeta().orThrow();
        return 1;
    } catch (...) {
        return pushXmpFailure(L, "factory");
    }
}

int isXmp_L(lua_State* L) {
    // A value of any other kind gives false instead of an error.
    return lua::results(L, kClass.to(L, 1) != nullptr);
}

int registerNamespace_L(lua_State* L) {
    // Checked in a statement of its own, because C++ does not fix the order in which a call's
    // arguments are evaluated. A failure here is not turned into three results but leaves as an
    // exception.
    const Text uri = HxLua_checkString(L, 1);
    return lua::results(L, XMPGlue_RegisterNamespace(uri, HxLua_checkString(L, 2)).orThrow());
}

const luaL_Reg kFunctions[] = {
    {"QFXmp", lua::entry<factory_L>},
    {"isXmp", lua::entry<isXmp_L>},
    {"registerNamespace", lua::entry<registerNamespace_L>},
    {},
};

}  // namespace

const HxDirectObjectClass& xmpClass() {
    return kClass;
}

int openXmp_L(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf::imaging
