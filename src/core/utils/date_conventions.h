#pragma once

#include <string>

#include "core/utils/date_picture.h"

namespace qf {

/// How a locale writes Gregorian dates and times. A picture or name that it lacks is empty.
struct DateConventions {
    /// For a language tag such as "de-DE".
    static DateConventions of(const std::string& locale);

    std::string longDate;
    std::string shortDate;
    std::string time;
    std::string timeWithoutSeconds;
    CalendarNames names;
};

/// Read once. Safe on any thread.
const DateConventions& userDateConventions();

}  // namespace qf
