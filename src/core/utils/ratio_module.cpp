// QFRatioImp: exact arithmetic on ratios.

#include <cmath>
#include <utility>

#include "core/lua/binding/values.h"
#include "quendal/ratios.h"

namespace qf {
namespace {

__extension__ using Int128 = __int128;
__extension__ using Uint128 = unsigned __int128;

Uint128 greatestCommonDivisor(Uint128 a, Uint128 b) {
    while (b != 0) a = std::exchange(b, a % b);
    return a;
}

/// Nothing for 0/0, and for terms that stay beyond 64 bits.
std::optional<QFRatio> reduced(Int128 numerator, Uint128 denominator) {
    const Uint128 magnitude = numerator < 0 ? -Uint128(numerator) : Uint128(numerator);
    const Uint128 divisor = greatestCommonDivisor(magnitude, denominator);
    if (divisor == 0) return std::nullopt;
    const Uint128 top = magnitude / divisor, bottom = denominator / divisor;
    if (top > Uint128(INT64_MAX) + (numerator < 0) || bottom > UINT64_MAX) return std::nullopt;
    return QFRatio{static_cast<int64_t>(numerator < 0 ? -top : top), static_cast<uint64_t>(bottom)};
}

std::optional<QFRatio> reduced(QFRatio ratio) {
    return reduced(ratio.numerator, ratio.denominator);
}

std::optional<QFRatio> sum(QFRatio a, QFRatio b) {
    if (a.denominator == 0 || b.denominator == 0) return std::nullopt;
    // With both in lowest terms, a numerator that overflows 128 bits has no factor left to cancel.
    a = reduced(a).value_or(a);
    b = reduced(b).value_or(b);
    const Uint128 common = greatestCommonDivisor(a.denominator, b.denominator);
    const auto scaleOfA = Int128(b.denominator / common), scaleOfB = Int128(a.denominator / common);
    Int128 numerator = 0;
    if (__builtin_add_overflow(a.numerator * scaleOfA, b.numerator * scaleOfB, &numerator)) return std::nullopt;
    return reduced(numerator, Uint128(scaleOfA) * a.denominator);
}

std::optional<QFRatio> product(QFRatio a, QFRatio b) {
    return reduced(Int128(a.numerator) * b.numerator, Uint128(a.denominator) * b.denominator);
}

std::optional<QFRatio> ratioOf(double numerator, double denominator) {
    const auto top = truncateTo<int64_t>(denominator <= -1 ? -numerator : numerator);
    const auto bottom = truncateTo<uint64_t>(std::fabs(denominator));
    return top && bottom ? std::optional(QFRatio{*top, *bottom}) : std::nullopt;
}

QFRatio checkInRange(lua_State* L, const std::optional<QFRatio>& ratio) {
    if (!ratio) HxLua_throwProgramError(L, "Ratio out of range");
    return *ratio;
}

double checkTerm(lua_State* L, int array, int position) {
    lua_rawgeti(L, array, position);
    const auto term = lua::toNumber(L, -1);
    lua_pop(L, 1);
    if (!term) HxLua_throwProgramError(L, "Expected array of numbers");
    return *term;
}

int reduce_L(lua_State* L) {
    const QFRatio result = checkInRange(L, reduced(QFRatio_toRatio(L, 1)));
    return QFRatio_pushRatio(L, &result);
}

template <auto operation>
int combine_L(lua_State* L) {
    const QFRatio first = QFRatio_toRatio(L, 1);
    const QFRatio result = checkInRange(L, operation(first, QFRatio_toRatio(L, 2)));
    return QFRatio_pushRatio(L, &result);
}

constexpr luaL_Reg kFunctions[] = {
    {"reduce", lua::entry<reduce_L>},
    {"add", lua::entry<combine_L<sum>>},
    {"multiply", lua::entry<combine_L<product>>},
    {},
};

}  // namespace
}  // namespace qf

using namespace qf;

QFRatio QFRatio_toRatio(lua_State* L, int index) {
    if (!lua_istable(L, index)) HxLua_throwProgramError(L, "Expected array");
    return checkInRange(L, ratioOf(checkTerm(L, index, 1), checkTerm(L, index, 2)));
}

int QFRatio_pushRatio(lua_State* L, const QFRatio* ratio) {
    lua::pushList(L, std::initializer_list<double>{double(ratio->numerator), double(ratio->denominator)});
    return 1;
}

int QFRatioImp_createNamespace(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}
