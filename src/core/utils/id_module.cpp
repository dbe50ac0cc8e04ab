// KSIdGeneratorImp: ids that are unique in the process, or in the world.

#include <array>
#include <atomic>

#include "core/lua/binding/values.h"
#include "core/utils/modules.h"
#include "platform/random.h"

namespace qf {
namespace {

constinit std::atomic<int32_t> lastLocalId{0};

/// The 32 digits of a random UUID (RFC 4122, version 4).
std::string newUuidDigits(lua_State* L, LetterCase letters) {
    std::array<uint8_t, 16> bytes;
    if (platform::randomBytes(bytes)) lua::raise(L, "could not generate uuid");
    bytes[6] = (bytes[6] & 0x0F) | 0x40;  // the version
    bytes[8] = (bytes[8] & 0x3F) | 0x80;  // the variant
    return toHex(bytes, letters);
}

int localCounter_L(lua_State* L) {
    return lua::results(L, ++lastLocalId);
}

int uuid_L(lua_State* L) {
    std::string text = newUuidDigits(L, LetterCase::upper);
    for (const size_t dash : {8, 13, 18, 23}) text.insert(dash, 1, '-');
    return lua::results(L, text);
}

int uuidInLowercaseHex_L(lua_State* L) {
    return lua::results(L, newUuidDigits(L, LetterCase::lower));
}

constexpr luaL_Reg kFunctions[] = {
    {"localCounter", lua::entry<localCounter_L>},
    {"uuid", lua::entry<uuid_L>},
    {"uuidInLowercaseHex", lua::entry<uuidInLowercaseHex_L>},
    {},
};

}  // namespace

int openKSIdGeneratorImp_L(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf
