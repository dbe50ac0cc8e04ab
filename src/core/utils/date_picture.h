// Pictures of dates and times, such as "dddd, MMMM d, yyyy" and "h:mm:ss tt".
//
// d, M: the day and the month as numbers; three letters give the short name of the weekday or month, four the full one.
// y: the year. g: the era. h, H: the hour of 12 and of 24. m, s: the minute and the second. tt: AM or PM; t: its
// first letter. Two letters pad a number with a zero. Single quotes enclose plain text, and two of them stand for one.

#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/local_time.h"

namespace qf {

/// The words of one language for the Gregorian calendar, in UTF-8.
struct CalendarNames {
    template <size_t count>
    struct Names {
        std::array<std::string, count> full;
        std::array<std::string, count> abbreviated;
    };

    /// From Sunday.
    Names<7> weekdays;
    Names<12> months;
    /// Some languages inflect a month beside the number of a day.
    Names<12> monthsWithDay;
    std::array<std::string, 2> halvesOfDay;
    std::string era;
};

/// Nothing for a date that does not exist. The picture shows no time.
std::optional<std::string> formatDate(std::string_view picture, const platform::CivilTime& date,
                                      const CalendarNames& names);

/// Nothing for a time of day that does not exist. The picture shows no date.
std::optional<std::string> formatTime(std::string_view picture, const platform::CivilTime& time,
                                      const CalendarNames& names);

/// Translates a Unicode date pattern, such as "EEEE, MMMM d, y".
std::string pictureOfUnicodePattern(std::string_view pattern);

/// Takes the first "dddd" (or "ddd", unless `isLong`) out of the picture, if there is one, and what joins it to the
/// rest: a comma of any script after it (else one before it), and the words between it and the next field that are not
/// that field's own.
bool KSDate_removeWeekday(std::string& picture, bool isLong);

std::string withoutWeekday(std::string picture);
std::string withShortMonths(std::string picture);

}  // namespace qf
