/*
 * Checks how Lua values are packed into a data object in one Lua state and unpacked in others.
 * `packValues` takes the values from a stack index up to the top, and `unpackValues` pushes them
 * and returns their number. Native objects travel too, and a shared token counts who still holds
 * them. The last tests cover values that cannot be packed and data that `packValues` did not make.
 */
#include "core/processor/transit_data.h"

#include <gmock/gmock.h>

#include <memory>

#include "core/lua/binding/object.h"
#include "core/lua/ks_data.h"
#include "core/lua/rc_object.h"
#include "core/threading/selector.h"
#include "support/lua_state.h"
#include "support/waiting.h"

namespace qf::test {
namespace {

using testing::HasSubstr;

/// What the native objects below hold on to, so that a test can count them.
using Token = std::shared_ptr<int>;

struct Proxied : RefCounted<Proxied> {
    explicit Proxied(Token held) : token(std::move(held)) {}
    Token token;
};
const QFLuaRCObjectClass kProxiedClass = {"Proxied", lua::retention<Proxied>};

const lua::Method kTokenMethods[] = {{"__gc", lua::reset<Token>}, {}};
// The `copy` entry is what sets this class apart from `kRootedClass`, whose objects make packing
// raise.
const lua::Class<Token> kPackableClass({.name = "Packable", .copy = lua::copy<Token>, .methods = kTokenMethods});
const lua::Class<Token> kRootedClass({.name = "Rooted", .methods = kTokenMethods});

// Leaves the blob, the proxy and the packable object on the stack in that order. Each holds one
// count of the token.
void pushNativeObjects(lua_State* L, const Token& token) {
    lua::pushData(L, makeObjectData<Token>(nullptr, token));
    lua::pushProxy(L, kProxiedClass, makeRef<Proxied>(token));
    kPackableClass.push(L, token);
}

TEST(TransitData, CarriesCopiesOfPlainValues) {
    const LuaState from, to;
    ASSERT_TRUE(from.run("return 'skipped', 1, nil, {x = true}"));
    // Index 2 leaves out 'skipped', so three values are packed. They also stay on the source
    // stack, whose top is still 4.
    const auto data = packValues(from, 2);
    EXPECT_EQ(lua_gettop(from), 4);

    // The function waits below the values of two unpackings, which become its six arguments. `c ~=
    // f` holds because each unpacking builds a table of its own.
    ASSERT_TRUE(to.run("return function(a, b, c, d, e, f) assert(a == 1 and b == nil and c.x and f.x and c ~= f) end"));
    EXPECT_EQ(unpackValues(to, data.get()), 3);
    EXPECT_EQ(unpackValues(to, data.get()), 3);
    EXPECT_EQ(lua_pcall(to, 6, 0, 0), 0);
    // Index 5 is just above the top, so nothing is packed.
    EXPECT_EQ(unpackValues(to, packValues(from, 5).get()), 0);
}

TEST(TransitData, CarriesMoreValuesThanAFreshStackHolds) {
    const LuaState from, to;
    ASSERT_TRUE(from.run("return ('x'):rep(5000):byte(1, -1)"));
    EXPECT_EQ(unpackValues(to, packValues(from, 1).get()), 5000);
}

TEST(TransitData, KeepsNativeObjectsAliveForEveryUniverseAndThenLetsGo) {
    const auto token = std::make_shared<int>();
    Ref<Data> data;
    const Data* blob = nullptr;
    {
        const LuaState from;
        pushNativeObjects(from, token);
        blob = lua::toData(from, 1);
        data = packValues(from, 1);
    }
    // The source state is closed, so the count is the local token plus one for each of the three
    // packed objects.
    EXPECT_EQ(token.use_count(), 4);

    onThreads(4, [&](int) {
        const LuaState to;
        for (int round = 0; round < 2; ++round) EXPECT_EQ(unpackValues(to, data.get()), 3);
        EXPECT_EQ(lua::toData(to, 1), blob);
        EXPECT_EQ(lua::checkProxied<Proxied>(to, 2, kProxiedClass).token, token);
        // Each round pushes three values, so slots 2 and 5 hold the same proxied object. Both
        // rounds must give one identical Lua value.
        EXPECT_TRUE(lua_rawequal(to, 2, 5));
        EXPECT_EQ(kPackableClass.check(to, 3), token);
    });
    data.reset();
    EXPECT_EQ(token.use_count(), 1);
}

TEST(TransitData, AValueThatCannotTravelRaisesAndLeaksNothing) {
    const auto token = std::make_shared<int>();
    const LuaState L;
    for (const bool closedBlob : {true, false}) {
        const std::string error = L.errorOf([&] {
            // These three can be packed and come first, so the error strikes when packing has
            // already taken hold of them.
            pushNativeObjects(L, token);
            if (closedBlob) {
                lua::pushData(L, asBytes("closed"));
                KSData_close(L, -1);
            } else {
                kRootedClass.push(L, token);
            }
            packValues(L, 1);
        });
        EXPECT_THAT(error, HasSubstr("blonde_encode: unable to encode value of type userdata"));
    }
    // The collection finalises the userdata left in the state. A count above one would then come
    // from the abandoned packing.
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(token.use_count(), 1);
}

TEST(TransitData, OtherDataIsAPlainStreamOrNothing) {
    const LuaState L;
    const auto transit = packValues(L, 1);
    EXPECT_TRUE(QFLuaTransitData_isValidTransitData(transit.get()));
    EXPECT_EQ(transit->bytes().size(), 40u);
    EXPECT_EQ(transit->format(), selector("QFBlondeTransitData"));
    // The same bytes without the format, or with another one, are not accepted as transit data.
    EXPECT_FALSE(QFLuaTransitData_isValidTransitData(copyData(transit->bytes()).get()));
    EXPECT_FALSE(QFLuaTransitData_isValidTransitData(copyData(transit->bytes(), selector("other")).get()));

    lua::push(L, "below");
    for (const char* foreign : {"", "random", "y\1zz", "y\1p\3\1\2", "y\1u\1?"}) {
        EXPECT_EQ(unpackValues(L, copyData(asBytes(foreign)).get()), 0) << foreign;
    }
    EXPECT_EQ(unpackValues(L, copyData(asBytes("y\1p\2t\x82hi")).get()), 2);
    // "hi" at index 3 shows that the rejected streams pushed nothing above "below".
    EXPECT_EQ(lua::toString(L, 1), "below");
    EXPECT_EQ(lua::toString(L, 3), "hi");
}

}  // namespace
}  // namespace qf::test
