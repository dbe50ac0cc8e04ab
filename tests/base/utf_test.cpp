#include "base/utf.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(Utf, EveryCharacterSurvivesBothForms) {
    for (char32_t c = 0; c <= kLastCodePoint; ++c) {
        if (isSurrogate(c)) continue;
        std::string narrow;
        std::u16string wide;
        appendUtf8(narrow, c);
        appendUtf16(wide, c);
        std::string_view narrowRest = narrow;
        std::u16string_view wideRest = wide;
        ASSERT_TRUE(takeUtf8(narrowRest) == c && narrowRest.empty()) << uint32_t{c};
        ASSERT_TRUE(takeUtf16(wideRest) == c && wideRest.empty()) << uint32_t{c};
    }
}

TEST(Utf, IllFormedBytesAreRefusedWithoutSwallowingWhatFollows) {
    const std::pair<std::string_view, size_t> cases[] = {
        {"\x80z", 1},     {"\xC0\xAF", 1},     {"\xE0\x80\xAF", 1}, {"\xED\xA0\x80", 1}, {"\xF4\x90\x80\x80", 1},
        {"\xE2\x82z", 2}, {"\xF0\x9F\x98", 3},
    };
    for (const auto& [bytes, taken] : cases) {
        std::string_view rest = bytes;
        EXPECT_FALSE(takeUtf8(rest));
        EXPECT_EQ(bytes.size() - rest.size(), taken);
    }
}

}  // namespace
}  // namespace qf
