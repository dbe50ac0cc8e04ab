#include "sqlite/natural_order.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/ascii.h"
#include "base/utf.h"

namespace qf::sqlite {
namespace {

constexpr char32_t kFirstBeyondAscii = 0x80;

/// Every `stride`th character from `first` to `last` is a capital, `distance` before its small letter.
struct Capitals {
    char32_t first;
    char32_t last;
    char32_t stride;
    int distance;
};

/// Latin, Greek, Cyrillic and Armenian, in ascending order.
constexpr Capitals kCapitals[] = {
    {0x00C0, 0x00D6, 1, 32}, {0x00D8, 0x00DE, 1, 32}, {0x0100, 0x012E, 2, 1},    {0x0132, 0x0136, 2, 1},
    {0x0139, 0x0147, 2, 1},  {0x014A, 0x0176, 2, 1},  {0x0178, 0x0178, 1, -121}, {0x0179, 0x017D, 2, 1},
    {0x01CD, 0x01DB, 2, 1},  {0x01F8, 0x021E, 2, 1},  {0x0386, 0x0386, 1, 38},   {0x0388, 0x038A, 1, 37},
    {0x038C, 0x038C, 1, 64}, {0x038E, 0x038F, 1, 63}, {0x0391, 0x03A1, 1, 32},   {0x03A3, 0x03AB, 1, 32},
    {0x0400, 0x040F, 1, 80}, {0x0410, 0x042F, 1, 32}, {0x0460, 0x0480, 2, 1},    {0x048A, 0x04BE, 2, 1},
    {0x04D0, 0x052E, 2, 1},  {0x0531, 0x0556, 1, 48}, {0x1E00, 0x1E94, 2, 1},    {0x1EA0, 0x1EFE, 2, 1},
    {0xFF21, 0xFF3A, 1, 32},
};

char32_t foldCase(char32_t c) {
    const auto* range = std::partition_point(std::begin(kCapitals), std::end(kCapitals),
                                             [c](const Capitals& capitals) { return capitals.last < c; });
    const bool isCapital = range != std::end(kCapitals) && c >= range->first && (c - range->first) % range->stride == 0;
    return isCapital ? c + range->distance : c;
}

/// In UTF-16 the characters from U+E000 to U+FFFF come after those that take two units.
constexpr uint32_t inUtf16Order(char32_t c) {
    return c >= 0xE000 && c <= 0xFFFF ? c + kLastCodePoint : c;
}

// The rank of a character: 0 for the end, ASCII punctuation as it is, one rank for all digits, then everything else.
constexpr uint32_t kDigitRank = kFirstBeyondAscii;

constexpr auto kAsciiRanks = [] {
    std::array<uint8_t, kFirstBeyondAscii> ranks{};
    for (size_t i = 0; i < ranks.size(); ++i) {
        const auto c = static_cast<char>(i);
        ranks[i] = ascii::isLetter(c) ? kDigitRank + ascii::toLower(c) : ascii::isDigit(c) ? kDigitRank : c;
    }
    return ranks;
}();

uint32_t rankOf(char32_t c) {
    return c < kFirstBeyondAscii ? kAsciiRanks[c] : kDigitRank + inUtf16Order(foldCase(c));
}

template <class T>
int compare(T a, T b) {
    return (a > b) - (a < b);
}

/// Gives 0 at the end.
inline char32_t takeCharacter(std::string_view& text) {
    if (text.empty()) return 0;
    const auto first = static_cast<uint8_t>(text.front());
    if (first >= kFirstBeyondAscii) return takeUtf8(text).value_or(kReplacementCharacter);
    text.remove_prefix(1);
    return first;
}

bool startsWithDigit(std::string_view text) {
    return !text.empty() && ascii::isDigit(text.front());
}

/// Takes the runs of digits off both texts. They may be longer than any integer.
int compareNumbers(std::string_view& a, std::string_view& b) {
    while (a.starts_with('0')) a.remove_prefix(1);
    while (b.starts_with('0')) b.remove_prefix(1);
    int firstDifference = 0;
    for (; startsWithDigit(a) && startsWithDigit(b); a.remove_prefix(1), b.remove_prefix(1)) {
        if (firstDifference == 0) firstDifference = a.front() - b.front();
    }
    const int longer = startsWithDigit(a) - startsWithDigit(b);
    return longer != 0 ? longer : firstDifference;
}

int compareLogically(std::string_view a, std::string_view b) {
    while (true) {
        if (startsWithDigit(a) && startsWithDigit(b)) {
            if (const int order = compareNumbers(a, b)) return order;
            continue;
        }
        const uint32_t rankA = rankOf(takeCharacter(a));
        const uint32_t rankB = rankOf(takeCharacter(b));
        if (rankA != rankB || rankA == 0) return compare(rankA, rankB);
    }
}

int compareCodeUnits(std::string_view a, std::string_view b) {
    while (true) {
        const char32_t fromA = takeCharacter(a);
        const char32_t fromB = takeCharacter(b);
        if (fromA != fromB || fromA == 0) return compare(inUtf16Order(fromA), inUtf16Order(fromB));
    }
}

/// The length of a start that the texts share, and that splits neither a number nor a character.
size_t sharedStart(std::string_view a, std::string_view b) {
    const size_t limit = std::min(a.size(), b.size());
    size_t length = 0;
    while (length < limit && a[length] == b[length] && a[length] != 0) ++length;
    const auto mayContinue = [](char c) { return ascii::isDigit(c) || static_cast<uint8_t>(c) >= kFirstBeyondAscii; };
    while (length > 0 && mayContinue(a[length - 1])) --length;
    return length;
}

}  // namespace

int compareNaturally(std::string_view a, std::string_view b) noexcept {
    const size_t shared = sharedStart(a, b);
    a.remove_prefix(shared);
    b.remove_prefix(shared);
    const int order = compareLogically(a, b);
    return order != 0 ? order : compareCodeUnits(a, b);
}

}  // namespace qf::sqlite
