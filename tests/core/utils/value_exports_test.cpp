// What only native callers reach of order keys and date pictures.

#include <gtest/gtest.h>

#include <array>

#include "base/handle.h"
#include "core/utils/date_picture.h"
#include "quendal/order_keys.h"

namespace qf {
namespace {

// The table gives each byte its digit, with UINT8_MAX for bytes that are no digit. Here "abc" are
// the digits 0 to 2, and a blank is read as a second zero.
TEST(OrderKeys, SmallBuffersAndSecondZeros) {
    std::array<uint8_t, 256> digits;
    digits.fill(UINT8_MAX);
    digits[0] = digits['a'] = digits[' '] = 0;
    digits['b'] = 1;
    digits['c'] = 2;
    const Handle<QFSortOrderStringsEncoding, free> encoding(QFSortOrderStrings_makeEncoding(3, digits.data(), "abc"));
    ASSERT_TRUE(encoding);

    char out[4] = "...";
    EXPECT_EQ(QFSortOrderStrings_insertBefore("b", out, 1, encoding.get(), QFSortOrderStringsMode_high),
              QFSortOrderStringsResult_match);
    // Three bytes hold two digits and the terminator. "cc" is the highest key of that length, so a
    // later one needs a third digit, and the refusal must leave the dots in place.
    EXPECT_EQ(QFSortOrderStrings_insertAfter("cc", out, 3, encoding.get(), QFSortOrderStringsMode_low),
              QFSortOrderStringsResult_tooLong);
    EXPECT_STREQ(out, "...");
    // The blank is read as zero, but the new key is written with 'a'. "aab" and its terminator
    // fill all four bytes.
    EXPECT_EQ(QFSortOrderStrings_insertAfter(" ", out, sizeof out, encoding.get(), QFSortOrderStringsMode_low),
              QFSortOrderStringsResult_success);
    EXPECT_STREQ(out, "aab");

    // Zero may have a second character, but another digit may not: 'x' would share 1 with 'b'.
    digits['x'] = 1;
    EXPECT_FALSE(QFSortOrderStrings_makeEncoding(3, digits.data(), "abc"));
}

// A weekday in front takes the comma after it but leaves the blank behind that comma; one at the
// end takes the comma and blanks before it. A comma with no field before it stays, as in ", dddd".
TEST(DatePictures, TheWeekdayTakesItsCommaAlong) {
    const std::pair<const char*, const char*> cases[] = {
        {"dddd , d MMMM", " d MMMM"},
        {"d MMMM,  dddd", "d MMMM"},
        {"ddd d, yyyy", " d, yyyy"},
        {", dddd", ", "},
        {"d MMMM", "d MMMM"},
        // Other scripts' commas and blanks join it the same way.
        {"dddd، d MMMM yyyy", " d MMMM yyyy"},
        {"dddd ፣ d MMMM", " d MMMM"},
        {"yyyy၊ MMMM d၊ dddd", "yyyy၊ MMMM d"},
        {"d MMMM yyyy、　ddd", "d MMMM yyyy"},
        {"ddddé, d", "é, d"},
        // So do the words up to the next field, but not one that touches that field.
        {"dddd, 'dä' d. MMMM", " d. MMMM"},
        {"dddd, ཕྱི་yyyy MMMM", " ཕྱི་yyyy MMMM"},
        {"yyyy 'x' d, ddd 'y'", "yyyy 'x' d"},
    };
    for (const auto& [picture, expected] : cases) EXPECT_EQ(withoutWeekday(picture), expected);
}

// A doubled quote is one apostrophe both inside quoted text and outside it. K counts hours from 0
// to 11, so 13:05 gives "1", then "o'clock", then "'05".
TEST(DatePictures, QuotedTextStaysAsItIs) {
    const std::string picture = pictureOfUnicodePattern("K 'o''clock' ''mm");
    EXPECT_EQ(formatTime(picture, {.hour = 13, .minute = 5}, {}), "1 o'clock '05");
}

}  // namespace
}  // namespace qf
