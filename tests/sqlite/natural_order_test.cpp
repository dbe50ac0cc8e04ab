/*
 * Pins down the order in which compareNaturally puts texts. A fixed list settles the exact places,
 * and random texts, broken UTF-8 among them, check that the comparison does not contradict itself.
 */
#include "sqlite/natural_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace qf::sqlite {
namespace {

using namespace std::string_view_literals;

// Stored indexes depend on this order.
TEST(NaturalOrder, IsFixed) {
    // Runs of digits compare by value, even past 64 bits. Case and leading zeros decide only when
    // the rest is equal: abc precedes ABD, and a01b precedes a1c. U+1F600 stands between U+D7FF
    // and U+E000, as its UTF-16 surrogates do.
    const std::vector<std::string_view> ascending = {
        "",
        " ",
        "_",
        "~",
        "0",
        "00",
        "01",
        "1",
        "1a",
        "2",
        "10",
        "99999999999999999999998",
        "99999999999999999999999",
        "100000000000000000000000",
        "A",
        "a",
        "a b",
        "a1",
        "a01b",
        "a1c",
        "a19",
        "a100",
        "ABC",
        "abc",
        "ABD",
        "file2",
        "File10",
        "z",
        "éa",
        "Éb",
        "Ω",
        "ω",
        "яa",
        "Яb",
        "\uD7FF",
        "\U0001F600",
        "\uE000",
        "\xFF",
    };
    for (size_t i = 0; i < ascending.size(); ++i) {
        for (size_t j = 0; j < ascending.size(); ++j) {
            EXPECT_EQ(compareNaturally(ascending[i], ascending[j]) <=> 0, i <=> j)
                << ascending[i] << ", " << ascending[j];
        }
    }
    // A text ends at its first null byte, and an invalid byte counts as U+FFFD.
    EXPECT_EQ(compareNaturally("a\0b"sv, "a\0c"sv), 0);
    EXPECT_EQ(compareNaturally("a\0b"sv, "a"), 0);
    EXPECT_EQ(compareNaturally("\xFF", "\uFFFD"), 0);
}

TEST(NaturalOrder, IsTotalOverAnyBytes) {
    // Joined at random, the pieces give whole characters as well as broken ones: C3 A9 is é, while
    // C3 alone is cut short.
    const std::string_view pieces[] = {"0",    "1",    "9",    "a",    "A",        "-",
                                       "\0"sv, "\xC3", "\xA9", "\x89", "\xF0\x9F", "\x98"};
    std::mt19937 random(7);
    std::vector<std::string> texts(1500);
    for (std::string& text : texts) {
        for (size_t count = random() % 6; count > 0; --count) text += pieces[random() % std::size(pieces)];
    }
    std::stable_sort(texts.begin(), texts.end(), [](auto& a, auto& b) { return compareNaturally(a, b) < 0; });
    for (size_t i = 0; i < texts.size(); ++i) {
        bool beyondEquals = false;
        for (size_t j = i; j < texts.size(); ++j) {
            // In sorted order, text j must come after text i as soon as one neighbouring pair
            // between them differs. An order that is not transitive fails here even if all
            // neighbours look right.
            beyondEquals = beyondEquals || (j > i && compareNaturally(texts[j - 1], texts[j]) != 0);
            ASSERT_EQ(compareNaturally(texts[i], texts[j]) < 0, beyondEquals) << texts[i] << ", " << texts[j];
            ASSERT_EQ(compareNaturally(texts[j], texts[i]) > 0, beyondEquals) << texts[i] << ", " << texts[j];
        }
    }
}

}  // namespace
}  // namespace qf::sqlite
