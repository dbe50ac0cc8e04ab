#include <gtest/gtest.h>

#include "quendal/text.h"

namespace {

TEST(CharacterClasses, SearchTextSplitsAtPunctuationButNotInsideWords) {
    for (const char16_t unit : std::u16string_view(u" ,;\t\x7F\u00A0\u2014\u206F\u3001\u3002\u3011\uFF0C")) {
        EXPECT_TRUE(QFStringUtils_isWordSeparatorForSearchParsing(unit)) << int{unit};
    }
    for (const char16_t unit : std::u16string_view(u"aZ0'-./_\u00AD\u00E9\u2019\u2212\u3012\U0001F600")) {
        EXPECT_FALSE(QFStringUtils_isWordSeparatorForSearchParsing(unit)) << int{unit};
    }
}

}  // namespace
