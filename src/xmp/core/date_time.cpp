/*
 * Reads dates from text, writes them back, and brings their fields into range. DateReader consumes
 * its text from the front, in the order date, time, zone; each part checks what may follow it, so
 * the next can rely on the first character left. Writing works the other way: the flags are set,
 * month and day are clamped, overflow is carried when there is a time, and then the parts are
 * joined. The carrying runs from nanoseconds up to years, each unit passing its excess to the
 * next.
 */
#include "xmp/core/date_time.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include "xmp/core/conversions.h"
#include "xmp/core/error.h"

namespace qf::xmp {

namespace {

constexpr int32_t kMonthsInYear = 12;
constexpr int32_t kMostDaysInMonth = 31;
constexpr int32_t kHoursInDay = 24;
constexpr int32_t kMinutesInHour = 60;
constexpr int32_t kSecondsInMinute = 60;
constexpr int32_t kNanosecondsInSecond = 1'000'000'000;
constexpr size_t kFractionDigits = 9;

[[noreturn]] void badDate(const char* message) {
    fail(ErrorId::BadParam, message);
}

class DateReader {
public:
    explicit DateReader(std::string_view text) : rest_(text) {}

    XMP_DateTime read() {
        // A time may come without its T. A colon as second or third character, as in "1:08" or
        // "01:08", tells it from a year. The text must not be empty here, which ConvertToDate sees
        // to.
        const bool isTimeOnly = rest_.starts_with('T') || rest_.substr(1, 2).find(':') != std::string_view::npos;
        if (!isTimeOnly) readDate();
        if (!rest_.empty()) readTime();
        if (!rest_.empty()) readZone();
        if (!rest_.empty()) badDate("Invalid date string, extra chars at end");
        return date_;
    }

private:
    void readDate() {
        date_.hasDate = true;
        const int sign = skip('-') ? -1 : 1;
        date_.year = sign * number("Invalid year in date string");
        expectEndOr("-", "Invalid date string, after year");
        // After the check above, no '-' means that the text has ended. A date cut short at the
        // year or the month can therefore have no time after it.
        if (!skip('-')) return;
        date_.month = number("Invalid month in date string");
        expectEndOr("-", "Invalid date string, after month");
        if (!skip('-')) return;
        date_.day = number("Invalid day in date string");
        expectEndOr("T", "Invalid date string, after day");
        // A date alone keeps a month or day of 0, and so does a date that is zero throughout.
        // Otherwise a time follows and needs a real day: "2017-00-00T05:00" gets January 1.
        if (rest_.empty() || date_.isDateZero()) return;
        date_.month = std::clamp(date_.month, 1, kMonthsInYear);
        date_.day = std::clamp(date_.day, 1, kMostDaysInMonth);
    }

    void readTime() {
        date_.hasTime = true;
        skip('T');
        // Digits carry no sign, so only the upper end needs a limit: hour 24 becomes 23, and
        // below, second 60 becomes 59.
        date_.hour = std::min(number("Invalid hour in date string"), kHoursInDay - 1);
        if (!skip(':')) badDate("Invalid date string, after hour");
        date_.minute = std::min(number("Invalid minute in date string"), kMinutesInHour - 1);
        expectEndOr(":+-Z", "Invalid date string, after minute");
        if (!skip(':')) return;
        date_.second = std::min(number("Invalid whole seconds in date string"), kSecondsInMinute - 1);
        expectEndOr(".+-Z", "Invalid date string, after whole seconds");
        if (!skip('.')) return;
        const std::string_view fraction = digits("Invalid fractional seconds in date string");
        // Always takes nine places, filling up with zeros and dropping further digits: ".5" gives
        // 500000000. Nine digits at most also keep the value within 32 bits.
        for (size_t i = 0; i < kFractionDigits; ++i) {
            date_.nanoSecond = date_.nanoSecond * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
        }
        expectEndOr("+-Z", "Invalid date string, after fractional second");
    }

    /// `readTime` has left 'Z', '+' or '-' at the front.
    void readZone() {
        date_.hasTimeZone = true;
        // The sign and both numbers stay 0, which zoneText writes as "Z" again. "+00:00" gets the
        // sign 1 and keeps its long form.
        if (skip('Z')) return;
        date_.tzSign = rest_.front() == '-' ? -1 : 1;
        rest_.remove_prefix(1);
        date_.tzHour = number("Invalid time zone hour in date string");
        if (!skip(':')) badDate("Invalid date string, after time zone hour");
        // Unlike the time of day, a zone out of range is refused.
        if (date_.tzHour >= kHoursInDay) badDate("Time zone hour is out of range");
        date_.tzMinute = number("Invalid time zone minute in date string");
        if (date_.tzMinute >= kMinutesInHour) badDate("Time zone minute is out of range");
    }

    bool skip(char c) {
        const bool found = rest_.starts_with(c);
        if (found) rest_.remove_prefix(1);
        return found;
    }

    void expectEndOr(std::string_view allowed, const char* complaint) const {
        if (!rest_.empty() && allowed.find(rest_.front()) == std::string_view::npos) badDate(complaint);
    }

    std::string_view digits(const char* complaint) {
        const std::string_view run = rest_.substr(0, rest_.find_first_not_of("0123456789"));
        if (run.empty()) badDate(complaint);
        rest_.remove_prefix(run.size());
        return run;
    }

    int32_t number(const char* complaint) {
        const std::string_view run = digits(complaint);
        int32_t value = 0;
        // The run holds nothing but digits, so the one failure left is a number too large for 32
        // bits, such as 2147483648.
        if (std::from_chars(run.data(), run.data() + run.size(), value).ec != std::errc()) {
            fail(ErrorId::BadValue, complaint);
        }
        return value;
    }

    std::string_view rest_;
    XMP_DateTime date_;
};

/// Stores `total` in `field`, brought between 0 and `range`, and returns what carries into the next larger unit.
int64_t carryFrom(int32_t& field, int64_t total, int32_t range) {
    // The remainder of a negative total is negative or 0, hence the added range. For -1 seconds
    // this stores 59 and carries -1; for 75 it stores 15 and carries 1. Taking `field` off the
    // total first makes the division below exact.
    field = static_cast<int32_t>((total % range + range) % range);
    return (total - field) / range;
}

/// Sets the day, which may lie outside the month, as the month may lie outside the year.
void normalizeDays(XMP_DateTime& date, int64_t day) {
    // Wider than the field, so that carries cannot overflow it; the result is clamped at the end.
    int64_t year = date.year;
    const auto moveMonths = [&](int months) {
        // The carry counts from 0 but months from 1. Month 13 of 2017 is total 12, which stores 0
        // and carries a year, giving January 2018.
        year += carryFrom(date.month, int64_t{date.month} - 1 + months, kMonthsInYear);
        ++date.month;
    };
    // Brings the month between 1 and 12 before DaysInMonth uses it as an index.
    moveMonths(0);
    while (day < 1) {
        // Borrowing adds the length of the month moved into, so the move comes first: March 0 of
        // 2017 becomes February 28.
        moveMonths(-1);
        day += DaysInMonth(year, date.month);
    }
    while (day > DaysInMonth(year, date.month)) {
        // Going forward, the length of the month being left is taken off before the move: January
        // 32 becomes February 1.
        day -= DaysInMonth(year, date.month);
        moveMonths(1);
    }
    using Limits = std::numeric_limits<int32_t>;
    date.year = static_cast<int32_t>(std::clamp<int64_t>(year, Limits::min(), Limits::max()));
    date.day = static_cast<int32_t>(day);
}

/// `lead`, then `value` with at least that many digits.
std::string field(const char* lead, int32_t value, int digits = 2) {
    char text[24];
    // The precision counts digits without the sign, so year -5 in four digits is "-0005".
    std::snprintf(text, sizeof text, "%s%.*d", lead, digits, value);
    return text;
}

std::string timeText(const XMP_DateTime& date) {
    std::string text = field("T", date.hour) + field(":", date.minute);
    if (date.second != 0 || date.nanoSecond != 0) text += field(":", date.second);
    if (date.nanoSecond != 0) {
        text += field(".", date.nanoSecond, kFractionDigits);
        // At least one digit is not 0, so the dot is never left bare: ".500000000" becomes ".5".
        text.erase(text.find_last_not_of('0') + 1);
    }
    return text;
}

std::string zoneText(const XMP_DateTime& date) {
    const bool inRange = date.tzHour >= 0 && date.tzHour < kHoursInDay && date.tzMinute >= 0 &&
                         date.tzMinute < kMinutesInHour && date.tzSign >= -1 && date.tzSign <= 1;
    // Hours or minutes without a direction have no meaning, so they are refused and not written as
    // "Z".
    const bool lacksSign = date.tzSign == 0 && (date.tzHour != 0 || date.tzMinute != 0);
    if (!inRange || lacksSign) badDate("Invalid time zone values");
    if (date.tzSign == 0) return "Z";
    return field(date.tzSign < 0 ? "-" : "+", date.tzHour) + field(":", date.tzMinute);
}

}  // namespace

XMP_DateTime ConvertToDate(std::string_view text) {
    verifyConvertible(text);
    return DateReader(text).read();
}

std::string ConvertFromDate(XMP_DateTime date) {
    // Comes first, since the lines below go by `hasTime`, which a caller may have left unset.
    SetDateTimeFlags(date);
    // The day is settled before the month, because a day calls for a month. The year 2017 with
    // only an hour of 5 is written "2017-01-01T05:00".
    if (date.day != 0 || date.hasTime) date.day = std::clamp(date.day, 1, kMostDaysInMonth);
    if (date.month != 0 || date.day != 0) date.month = std::clamp(date.month, 1, kMonthsInYear);
    // With a time, a day that its month lacks moves on: February 31 of 2017 becomes March 3.
    // Without one, it is written as it stands.
    if (date.hasTime) AdjustTimeOverflow(date);

    std::string text = field("", date.year, 4);
    if (date.month != 0) text += field("-", date.month);
    if (date.day != 0) text += field("-", date.day);
    if (date.hasTime) text += timeText(date);
    if (date.hasTimeZone) text += zoneText(date);
    return text;
}

bool IsLeapYear(int64_t year) {
    if (year < 0) year = 1 - year;
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int64_t year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    constexpr int kFebruary = 2;
    // `month` must be between 1 and 12.
    return kDays[month - 1] + (month == kFebruary && IsLeapYear(year) ? 1 : 0);
}

void AdjustTimeOverflow(XMP_DateTime& date) {
    // The smallest unit goes first, as each carry is part of the next total. One second after
    // 23:59:59 on December 31 carries up to day 32, which normalizeDays turns into January 1 of
    // the next year.
    int64_t carry = carryFrom(date.nanoSecond, date.nanoSecond, kNanosecondsInSecond);
    carry = carryFrom(date.second, date.second + carry, kSecondsInMinute);
    carry = carryFrom(date.minute, date.minute + carry, kMinutesInHour);
    carry = carryFrom(date.hour, date.hour + carry, kHoursInDay);
    if (!date.isDateZero()) normalizeDays(date, date.day + carry);
}

void SetDateTimeFlags(XMP_DateTime& date) {
    if (!date.isDateZero()) date.hasDate = true;
    // The zone is looked at before the time because a zone calls for a time. Flags are only set,
    // never cleared, so a caller who means midnight must set `hasTime` itself: its zeros do not
    // show it.
    if (date.tzSign != 0 || date.tzHour != 0 || date.tzMinute != 0) date.hasTimeZone = true;
    if (date.hasTimeZone || date.hour != 0 || date.minute != 0 || date.second != 0 || date.nanoSecond != 0) {
        date.hasTime = true;
    }
}

}  // namespace qf::xmp
