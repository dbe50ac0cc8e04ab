// Dates in the subset of ISO 8601 that XMP uses, from "2017" to "2017-05-06T01:08:21.5+02:00", or a time alone.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qf::xmp {

struct XMP_DateTime {
    int32_t year = 0;
    int32_t month = 0;  ///< 0 when there is none.
    int32_t day = 0;    ///< 0 when there is none.
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    bool hasDate = false;
    bool hasTime = false;
    bool hasTimeZone = false;
    int8_t tzSign = 0;  ///< -1 west of UTC, 0 UTC, 1 east.
    int32_t tzHour = 0;
    int32_t tzMinute = 0;
    int32_t nanoSecond = 0;

    bool isDateZero() const { return year == 0 && month == 0 && day == 0; }
    bool operator==(const XMP_DateTime&) const = default;
};

/// Hours, minutes and seconds that are too large are clamped, not refused.
XMP_DateTime ConvertToDate(std::string_view text);

/// The shortest form that holds what `date` has.
std::string ConvertFromDate(XMP_DateTime date);

bool IsLeapYear(int64_t year);
int DaysInMonth(int64_t year, int month);

/// Brings every field into its range by carrying and borrowing. A time without a date wraps around midnight.
void AdjustTimeOverflow(XMP_DateTime& date);

/// Sets each `has` flag that the other fields call for.
void SetDateTimeFlags(XMP_DateTime& date);

}  // namespace qf::xmp
