// The computer's time zone, with the rules that held at each date. Moments are seconds since 1970-01-01 00:00:00 UTC.

#pragma once

#include <cstdint>
#include <optional>

namespace qf::platform {

/// What a Gregorian calendar and a clock show.
struct CivilTime {
    /// Whether such a time exists, in the years 1601 to 30827 that the library's dates span. No second is 60.
    bool isValid() const;

    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

/// Seconds east of UTC at that moment.
std::optional<int> zoneOffsetAt(int64_t moment);

/// Nothing for fields that are not valid.
std::optional<int64_t> momentOfLocalTime(const CivilTime& local);

}  // namespace qf::platform
