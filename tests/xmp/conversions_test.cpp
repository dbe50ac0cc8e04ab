#include "xmp/core/conversions.h"

#include <array>

#include "xmp/core/date_time.h"
#include "xmp/core/unicode.h"
#include "xmp/trees.h"

namespace qf::xmp::test {
namespace {

using namespace std::literals;

TEST(Conversions, Booleans) {
    expectAll([](const std::string& text) { return ConvertToBool(text) ? "yes" : "no"; },
              {{"TRUE", "yes"},
               {"t", "yes"},
               {"1", "yes"},
               {"False", "no"},
               {"F", "no"},
               {"0", "no"},
               {"No", "4 Invalid Boolean string"},
               {"", "5 Empty convert-from string"}});
}

TEST(Conversions, Integers) {
    const std::string malformed = "4 Invalid integer string";
    const std::string overflow = "5 Invalid integer string";
    expectAll([](const std::string& text) { return ConvertFromInt64(ConvertToInt64(text)); },
              {{"0x1F", "31"},
               {" +42", "42"},
               {"-9223372036854775808", "-9223372036854775808"},
               {"0xFFFFFFFFFFFFFFFF", "-1"},
               {"9223372036854775808", overflow},
               {"0x10000000000000000", overflow},
               {"0X1F", malformed},
               {"0x", malformed},
               {"12abc", malformed},
               {"42 ", malformed},
               {"+-1", malformed},
               {" ", malformed}});
    EXPECT_EQ(ConvertFromInt64(255, "%04llX"), "00FF");
}

TEST(Dates, AreReadAndWritten) {
    expectAll([](const std::string& text) { return ConvertFromDate(ConvertToDate(text)); },
              {
                  {"17", "0017"},
                  {"-44-3", "-0044-03"},
                  {"2017-13-45", "2017-12-31"},
                  {"2017-05-06T01:08:21.5+02:00", "2017-05-06T01:08:21.5+02:00"},
                  {"2017-05-06T01:08:00.12345678987654321-0:30", "2017-05-06T01:08:00.123456789-00:30"},
                  {"2017-02-31T25:61:00Z", "2017-03-03T23:59Z"},
                  {"2017-05-06T00:00", "2017-05-06T00:00"},
                  {"T10:30", "0000-01-01T10:30"},
                  {"1:02:03", "0000-01-01T01:02:03"},
                  {"", "5 Empty convert-from string"},
                  {"x", "4 Invalid year in date string"},
                  {"2147483648", "5 Invalid year in date string"},
                  {"2017:05", "4 Invalid date string, after year"},
                  {"2017-05T", "4 Invalid date string, after month"},
                  {"2017-05-06 10:30", "4 Invalid date string, after day"},
                  {"2017-05-06T10", "4 Invalid date string, after hour"},
                  {"10:30x", "4 Invalid date string, after minute"},
                  {"10:30:00.", "4 Invalid fractional seconds in date string"},
                  {"10:30:00Zx", "4 Invalid date string, extra chars at end"},
                  {"10:30+0200", "4 Invalid date string, after time zone hour"},
                  {"10:30+24:00", "4 Time zone hour is out of range"},
                  {"10:30+02:60", "4 Time zone minute is out of range"},
              });
    EXPECT_EQ(FAILURE_OF(ConvertFromDate({.year = 2017, .tzHour = 2})), "4 Invalid time zone values");
}

TEST(Dates, OverflowCarries) {
    const auto adjusted = [](XMP_DateTime date) { return AdjustTimeOverflow(date), date; };
    EXPECT_EQ(adjusted({2017, 12, 31, 23, 59, 60}), (XMP_DateTime{2018, 1, 1}));
    EXPECT_EQ(adjusted({.year = 2000, .month = 3, .day = 1, .nanoSecond = -1'000'000'000}),
              (XMP_DateTime{2000, 2, 29, 23, 59, 59}));
    EXPECT_EQ(adjusted({1899, 14, 29}), (XMP_DateTime{1900, 3, 1}));
    EXPECT_EQ(adjusted({2017, -11, 367}), (XMP_DateTime{2017, 1, 1}));
    EXPECT_EQ(adjusted({.hour = 25}), (XMP_DateTime{.hour = 1}));
    EXPECT_TRUE(IsLeapYear(-3));
}

template <class Unit>
std::basic_string<Unit> swapped(std::basic_string<Unit> text) {
    for (Unit& unit : text) unit = swapBytes(unit);
    return text;
}

/// Converts the whole text, then all but its last unit, then into one unit less than it needs.
template <class In, class Out>
void expectConverts(auto converter, const std::basic_string<In>& input, const std::basic_string<Out>& expected) {
    std::basic_string<Out> output(expected.size(), Out());
    const Converted whole = converter(input, output);
    EXPECT_EQ(whole.read, input.size());
    EXPECT_TRUE(output == expected);

    // The last character takes four bytes in every form.
    for (const Converted part : {converter(std::span(input).first(input.size() - 1), output),
                                 converter(input, std::span(output).first(output.size() - 1))}) {
        EXPECT_EQ(part.read, input.size() - 4 / sizeof(In));
        EXPECT_EQ(part.written, expected.size() - 4 / sizeof(Out));
    }
}

TEST(Unicode, EveryConverterStopsBetweenCharacters) {
    const std::string utf8 = "aé€\U0001F4F7";
    const std::u16string utf16 = u"aé€\U0001F4F7";
    const std::u32string utf32 = U"aé€\U0001F4F7";
    expectConverts(UTF8_to_UTF16Nat, utf8, utf16);
    expectConverts(UTF8_to_UTF16Swp, utf8, swapped(utf16));
    expectConverts(UTF8_to_UTF32Nat, utf8, utf32);
    expectConverts(UTF8_to_UTF32Swp, utf8, swapped(utf32));
    expectConverts(UTF16Nat_to_UTF8, utf16, utf8);
    expectConverts(UTF16Swp_to_UTF8, swapped(utf16), utf8);
    expectConverts(UTF32Nat_to_UTF8, utf32, utf8);
    expectConverts(UTF32Swp_to_UTF8, swapped(utf32), utf8);
    expectConverts(UTF16Nat_to_UTF32Nat, utf16, utf32);
    expectConverts(UTF16Nat_to_UTF32Swp, utf16, swapped(utf32));
    expectConverts(UTF16Swp_to_UTF32Nat, swapped(utf16), utf32);
    expectConverts(UTF16Swp_to_UTF32Swp, swapped(utf16), swapped(utf32));
    expectConverts(UTF32Nat_to_UTF16Nat, utf32, utf16);
    expectConverts(UTF32Nat_to_UTF16Swp, utf32, swapped(utf16));
    expectConverts(UTF32Swp_to_UTF16Nat, swapped(utf32), utf16);
    expectConverts(UTF32Swp_to_UTF16Swp, swapped(utf32), swapped(utf16));
}

TEST(Unicode, MalformedInputIsNamed) {
    expectAll([](const std::string& text) { return ToUTF16(text, std::endian::big); },
              {
                  {repeated("é", 10'000), repeated("\0\xE9"s, 10'000)},
                  {"a\xE2", "205 Incomplete Unicode at end of string"},
                  {"\x80", "4 Invalid UTF-8 sequence length"},
                  {"\xF8", "4 Invalid UTF-8 sequence length"},
                  {"\xC3(", "4 Invalid UTF-8 data byte"},
                  {"\xED\xA0\x80", "4 Bad UTF-8 - surrogate code point"},
                  {"\xF4\x90\x80\x80", "4 Bad UTF-8 - out of range"},
                  {"\xE0\x9F\xBF", "4 Bad UTF-8 - overlong form"},
              });
    EXPECT_EQ(ToUTF32("é", std::endian::little), "\xE9\0\0\0"s);

    std::array<char, 8> room;
    EXPECT_EQ(FAILURE_OF(UTF16Nat_to_UTF8(u"\xDC00"sv, room)), "4 Bad UTF-16 - leading low surrogate");
    EXPECT_EQ(FAILURE_OF(UTF16Nat_to_UTF8(u"\xD800x"sv, room)), "4 Bad UTF-16 - missing low surrogate");
    EXPECT_EQ(FAILURE_OF(UTF32Nat_to_UTF8(U"\x110000"sv, room)), "4 Bad UTF-32 - out of range");
    EXPECT_EQ(FAILURE_OF(CodePoint_to_UTF8(0xD800, room)), "4 Bad UTF-32 - surrogate code point");
}

}  // namespace
}  // namespace qf::xmp::test
