#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "base/handle.h"
#include "core/lua/binding/cargo.h"
#include "core/lua/binding/values.h"
#include "core/lua/blonde.h"
#include "support/lua_state.h"

namespace qf::test {
namespace {

using namespace std::string_literals;
using testing::HasSubstr;

std::string takeStream(void* stream, size_t length) {
    const Handle<void, blonde_free> owner(stream);
    return stream ? std::string(static_cast<char*>(stream), length) : "null";
}

std::string encodeCargo(const lua::Cargo& cargo) {
    size_t length = 0;
    void* stream = blonde_encode_transit_cargo(cargo.get(), &length);
    return takeStream(stream, length);
}

std::string decodeNatively(const std::string& stream) {
    const Handle<blonde_CValue, blonde_free> read(blonde_decode_c(stream.data()));
    switch (read->type) {
        case blonde_CValueType_integer: return "integer " + std::to_string(read->value.integer);
        case blonde_CValueType_double: return "double " + std::to_string(read->value.number);
        case blonde_CValueType_boolean: return "boolean " + std::to_string(read->value.boolean);
        case blonde_CValueType_nil: return "nil";
    }
    const Handle<char, blonde_free> text(read->value.text);
    return (read->type == blonde_CValueType_string ? "string "s : "error "s) + text.get();
}

TEST(BlondeNative, EncodesScalars) {
    EXPECT_EQ(takeStream(blonde_encode_null(), 3), "y\1z");
    EXPECT_EQ(takeStream(blonde_encode_boolean(7), 3), "y\1t");
    EXPECT_EQ(takeStream(blonde_encode_int(101), 5), "y\1i\x65\0"s);
    EXPECT_EQ(takeStream(blonde_encode_double(2), 3), "y\1\2");
    size_t length = 0;
    void* stream = blonde_encode_string("hi", &length);
    EXPECT_EQ(takeStream(stream, length), "y\1\x82hi");
}

TEST(BlondeNative, DecodesOneScalarOrSaysWhyNot) {
    const std::pair<std::string, std::string> cases[] = {
        {"y\1\x9c", "integer -100"},
        {"y\1l\x40\x9c\0\0"s, "integer 40000"},
        {"y\1n\0\0\0\0\0\0\xe0\x3f"s, "double 0.500000"},
        {"y\1t", "boolean 1"},
        {"y\1z", "nil"},
        {"y\1\x82hi there", "string hi"},
        {"y\1s\2hi there", "string hi"},
        {"x", "error blonde_decode: cannot decode data that does not specify BLONDE version"},
        {"y\2", "error blonde_decode: cannot decode data encoded with a newer BLONDE version"},
        {"y\1st", "error blonde_decode: BLONDE_LONG_STRING marker not followed by numeric length"},
        {"y\1s\xff", "error blonde_decode: cannot append negative number of bytes"},
        {"y\1kx", "error blonde_decode: encoded Lua tables are not supported in the C (native) BLONDE API"},
        {"y\1p\1z", "error blonde_decode: could not understand BLONDE type marker"},
    };
    for (const auto& [stream, expected] : cases) EXPECT_EQ(decodeNatively(stream), expected);
}

TEST(BlondeNative, ReadsATextWithinItsLength) {
    EXPECT_EQ(blonde::decodeText(asBytes("y\1\x82hi")), "hi");
    for (const char* other : {"", "y", "y\1\x83hi", "y\1s\3hi", "y\1si", "y\1t"}) {
        EXPECT_EQ(blonde::decodeText(asBytes(other)), std::nullopt) << other;
    }
}

TEST(BlondeNative, EncodesACargoOrNothing) {
    EXPECT_EQ(encodeCargo(lua::Cargo().table(2).field(1, lua::Cargo().table(0)).field("on", true)), "y\1k\1kx\x82ontx");

    lua::Cargo withPointer = lua::Cargo().table(1).add("pointer");
    HxTransitCargo_pushLightUserData(withPointer.get(), &withPointer);
    EXPECT_EQ(encodeCargo(withPointer), "null");
}

/// Writes "?" in the sizing pass and "longer" in the other, as often as `writes` says.
struct CustomEncoder {
    int writes = 1;
    std::vector<int> passes;

    static void encode(lua_State* L, int index, void* self, int isSizingPass, blonde_WriteFunction write, void* out) {
        auto& encoder = *static_cast<CustomEncoder*>(self);
        EXPECT_TRUE(lua_isfunction(L, index));
        encoder.passes.push_back(isSizingPass);
        const std::string_view bytes = isSizingPass ? "?" : "longer";
        for (int i = 0; i < encoder.writes; ++i) write(out, bytes.data(), bytes.size());
        lua_pushliteral(L, "left behind");
    }

    std::string encodeAFunction(const LuaState& L) {
        std::string stream;
        const auto keep = [](void* text, void** buffer, size_t length) {
            *static_cast<std::string*>(text) = takeStream(std::exchange(*buffer, nullptr), length);
            return 42;
        };
        const std::string error = L.errorOf([&] {
            ASSERT_TRUE(L.run("return 'skipped', 7, {print}"));
            EXPECT_EQ(blonde_encodeWithOptions(L, BLONDE_TUPLE_FROM(2), false, encode, this, keep, &stream), 42);
            EXPECT_EQ(lua_gettop(L), 3);
        });
        return stream + error;
    }
};

TEST(BlondeCustom, EncoderRunsInBothPassesWhichMayDiffer) {
    const LuaState L;
    CustomEncoder encoder;
    EXPECT_EQ(encoder.encodeAFunction(L), "y\1p\2\7k\1u\6longerx");
    EXPECT_THAT(encoder.passes, testing::ElementsAre(1, 0));

    EXPECT_THAT(CustomEncoder{0}.encodeAFunction(L), HasSubstr("unable to encode value of type function"));
    EXPECT_THAT(CustomEncoder{3}.encodeAFunction(L), HasSubstr("called write data function 3 times; only one call"));
}

TEST(BlondeCustom, DecoderMustPushOneValue) {
    const blonde_CustomDecoder runAsLua = [](lua_State* L, void*, const void* bytes, size_t length) {
        ASSERT_EQ(luaL_dostring(L, ("return " + std::string(asText(asBytes(bytes, length)))).c_str()), 0);
    };
    const std::pair<std::string, std::string> cases[] = {
        {"y\1u\3'v'", "pushed v"},
        {"y\1u\0031,2", "must create exactly one value"},
        {"y\1u\3nil", "must create a non-nil value"},
        {"y\1ut", "length marker missing from userdata encoding"},
        {"y\1uu\0011", "no custom decoder was provided"},
        {"y\1u\xff", "cannot append negative number of bytes"},
        {"y\1u\4'v'", "unexpected end of string"},
    };
    const LuaState L;
    for (const auto& row : cases) {
        std::string outcome;
        const std::string error = L.errorOf([&] {
            lua::push(L, row.first);
            EXPECT_EQ(blonde_decodeStringWithOptions(L, -1, runAsLua, nullptr), 1);
            outcome = "pushed "s + lua_tostring(L, -1);
        });
        EXPECT_THAT(outcome + error, HasSubstr(row.second));
    }
}

}  // namespace
}  // namespace qf::test
