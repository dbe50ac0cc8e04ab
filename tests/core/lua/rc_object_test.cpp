#include "core/lua/rc_object.h"

#include <gmock/gmock.h>

#include "core/lua/binding/values.h"
#include "support/lua_state.h"

namespace qf::test {
namespace {

using testing::HasSubstr;

/// The objects of these classes are plain counts of their retentions.
void count(const QFLuaRCObjectClass*, void* object, int delta) {
    *static_cast<int*>(object) += delta;
}

int retentions_L(lua_State* L);

const luaL_Reg kMethods[] = {{"retentions", retentions_L}, {"__len", retentions_L}, {}};
const QFLuaRCObjectClass kThing = {"Thing", count, kMethods};
const QFLuaRCObjectClass kOther = {"Other", count, nullptr};

int retentions_L(lua_State* L) {
    return lua::results(L, lua::checkProxied<int>(L, 1, kThing));
}

/// Scripts get the object's proxy from `thing()`.
class Proxies : public testing::Test {
protected:
    Proxies() {
        lua_pushlightuserdata(L, &object);
        const lua_CFunction thing = [](lua_State* state) {
            qflrco_pushRCObjectProxy(state, &kThing, lua_touserdata(state, lua_upvalueindex(1)), nullptr);
            return 1;
        };
        lua_pushcclosure(L, thing, 1);
        lua_setglobal(L, "thing");
        EXPECT_TRUE(
            L.run("package.loaded.QFCloseSupport = {willClose = function(proxy) onClose(proxy) end}"
                  "function onClose(proxy) closed = proxy end"));
    }

    int object = 0;
    LuaState L;
};

TEST_F(Proxies, OneForEachObjectHoldsOneRetentionUntilCollected) {
    EXPECT_EQ(qflrco_pushRCObjectProxyIfExists(L, &kThing, &object), 0);
    int first = 0, second = 0;
    qflrco_pushRCObjectProxy(L, &kThing, &object, &first);
    ++object;
    qflrco_pushRCObjectProxyAssumingOwnership(L, &kThing, &object, &second);
    EXPECT_TRUE(lua_rawequal(L, 1, 2));
    EXPECT_EQ(object, 1);

    QFLuaRCObjectDesc desc{};
    EXPECT_TRUE(qflrco_isTransitableRCObject(L, -1, &desc));
    EXPECT_EQ(desc.extra, &first);
    EXPECT_EQ(qflrco_toTempRCObject(L, -1, &kOther), nullptr);
    EXPECT_TRUE(L.run(R"(
        local proxy = thing()
        assert(proxy:retentions() == 1 and #proxy == 1 and proxy:proxyHasBeenOrWillBeClosed() == false)
        assert(tostring(proxy) == "< RCObject Proxy: Thing >" and getmetatable(proxy) == tostring(proxy))
        assert(select(2, pcall(proxy.retentions, newproxy(true))):find("Thing expected, got userdata")))"));

    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(object, 0);
    qflrco_pushRCObjectProxy(L, &kThing, nullptr, nullptr);
    EXPECT_TRUE(lua_isnil(L, 1));
}

TEST_F(Proxies, ClosingReleasesOnceAndMakesRoomForANewProxy) {
    EXPECT_TRUE(L.run(R"(
        local proxy = thing()
        local close = proxy.close
        close(5)
        proxy:close()
        assert(closed == proxy and proxy:proxyHasBeenOrWillBeClosed() and proxy.retentions == nil)
        assert(tostring(proxy) == "< Closed COM Proxy: Thing >")
        proxy:close()
        close(proxy)
        function onClose() error("refused") end
        return proxy, thing())"));
    EXPECT_EQ(object, 1);
    EXPECT_FALSE(qflrco_isTransitableRCObject(L, 1, nullptr));
    EXPECT_FALSE(qflrco_closeRCObject(L, 1, &kThing));
    EXPECT_FALSE(qflrco_closeRCObject(L, 2, &kOther));
    EXPECT_EQ(object, 1);
    EXPECT_FALSE(qflrco_closeRCObject(L, -1, &kThing));
    EXPECT_EQ(object, 0);

    EXPECT_TRUE(L.run("function onClose() end return thing()"));
    EXPECT_TRUE(qflrco_closeRCObject(L, -1, &kThing));
    EXPECT_EQ(lua_gettop(L), 3);
}

TEST_F(Proxies, ALateFinalizerLeavesTheNewerProxyInPlace) {
    // Finalizers run newest first, so the guard's runs between the loss of the weak entry and the old proxy's own.
    EXPECT_TRUE(L.run(R"(
        local function abandon()
            local old, guard = thing(), newproxy(true)
            getmetatable(guard).__gc = function() doomed, newer = old:proxyHasBeenOrWillBeClosed(), thing() end
        end
        abandon()
        collectgarbage()
        assert(doomed and thing() == newer))"));
    EXPECT_EQ(object, 1);
}

TEST_F(Proxies, AFinalizerThatInterruptsTheMakingOfAProxyGetsTheSameOne) {
    EXPECT_TRUE(L.run(R"(
        thing():close()
        collectgarbage()
        collectgarbage("stop")
        local function abandon() getmetatable(newproxy(true)).__gc = function() inner = thing() end end
        abandon()
        collectgarbage("setstepmul", 1e6)
        collectgarbage("restart")
        assert(thing() == inner))"));
    EXPECT_EQ(object, 1);
}

TEST_F(Proxies, LinksLiveUntilRemovedOrClosed) {
    EXPECT_TRUE(L.run("alive = setmetatable({{}, {}, {}}, {__mode = 'v'}) return thing(), unpack(alive)"));
    qflrco_setRCObjectLinkAtName(L, 1, "third");
    qflrco_setRCObjectLinkAtIndex(L, -3, 2);
    lua_pushboolean(L, true);
    lua_insert(L, -2);
    qflrco_setRCObjectLink(L, -3);
    EXPECT_EQ(lua_gettop(L), 1);

    lua_pushboolean(L, true);
    qflrco_getRCObjectLink(L, -2);
    qflrco_getRCObjectLinkAtIndex(L, -2, 2);
    qflrco_getRCObjectLinkAtName(L, 1, "third");
    qflrco_getRCObjectLinkAtName(L, 1, "missing");
    for (const char* name : {"missing", "third", "second", "first"}) lua_setglobal(L, name);
    EXPECT_TRUE(L.run("assert(first == alive[1] and second == alive[2] and third == alive[3] and missing == nil)"));

    lua_pushnil(L);
    qflrco_setRCObjectLinkAtName(L, 1, "third");
    EXPECT_TRUE(L.run(R"(
        first, second, third = nil
        collectgarbage()
        assert(alive[1] and alive[2] and not alive[3])
        thing():close()
        collectgarbage()
        assert(next(alive) == nil))"));

    EXPECT_THAT(L.errorOf([&] {
        lua_getglobal(L, "closed");
        qflrco_getRCObjectLinkAtIndex(L, -1, 2);
    }),
                HasSubstr("Expected an RC object proxy. Got a userdata"));
}

TEST_F(Proxies, AClassThatRepeatsAMethodRaisesAndLeaksNothing) {
    static const luaL_Reg methods[] = {{"close", retentions_L}, {}};
    static const QFLuaRCObjectClass clashing = {"Clashing", count, methods};
    EXPECT_THAT(L.errorOf([&] { qflrco_pushRCObjectProxy(L, &clashing, &object, nullptr); }),
                HasSubstr("Method close already exists for class Clashing"));
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(object, 0);
}

TEST(ComRetention, CallsTheSecondAndThirdSlots) {
    using Slot = uint32_t (*)(void*);
    struct Object {
        const Slot* slots;
        uint32_t count;
    };
    const Slot slots[] = {nullptr, [](void* self) { return ++static_cast<Object*>(self)->count; },
                          [](void* self) { return --static_cast<Object*>(self)->count; }};
    Object object{slots, 0};
    for (const int delta : {1, 1, 1, -1, 0, 2, -2}) QFLuaRCObjectRetention_COM(nullptr, &object, delta);
    EXPECT_EQ(object.count, 2u);
}

}  // namespace
}  // namespace qf::test
