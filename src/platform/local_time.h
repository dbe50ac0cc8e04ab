// The calendar, and the computer's time zone with the rules that held at each date. Moments are seconds since
// 1970-01-01 00:00:00 UTC.

#pragma once

#include <cstdint>
#include <optional>

namespace qf::platform {

constexpr int kSecondsPerDay = 86'400;

/// What a Gregorian calendar and a clock show.
struct CivilTime {
    /// What they show in UTC. The moment must lie within 30,000 years of ours.
    static CivilTime inUtc(int64_t moment);

    /// Whether such a day exists, in the years 1601 to 30827 that the library's dates span.
    bool hasValidDate() const;
    /// No second is 60.
    bool hasValidTime() const;
    bool isValid() const { return hasValidDate() && hasValidTime(); }

    /// The moment at which UTC shows these fields, which must be valid.
    int64_t momentInUtc() const;
    /// 0 for a Sunday. The date must be valid.
    int weekday() const;

    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

int daysInMonth(int year, int month);

struct ZoneState {
    /// Seconds east of UTC.
    int offset = 0;
    /// The zone record's daylight flag, turned round where the zone's daylight saving is negative (Ireland's winter,
    /// Morocco's Ramadan): where, at the changes of that flag nearest the moment on both sides, the side it calls
    /// daylight saving has the lower offset. Changes more than a year and a week away are not looked for.
    bool daylightSaving = false;
};

std::optional<ZoneState> zoneAt(int64_t moment);

/// Seconds east of UTC at that moment.
std::optional<int> zoneOffsetAt(int64_t moment);

std::optional<CivilTime> localTimeAt(int64_t moment);

/// Nothing for fields that are not valid. A time that a change of the clocks repeats or skips is read with the offset
/// from before the change.
std::optional<int64_t> momentOfLocalTime(const CivilTime& local);

}  // namespace qf::platform
