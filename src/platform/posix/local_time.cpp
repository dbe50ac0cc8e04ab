#include "platform/local_time.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>

namespace qf::platform {
namespace {

namespace chrono = std::chrono;

constexpr int kFirstYear = 1601;
constexpr int kLastYear = 30827;

/// The C library reloads its zone under a lock that ThreadSanitizer cannot see.
constinit std::mutex zoneMutex;

constexpr bool within(int value, int lowest, int highest) {
    return value >= lowest && value <= highest;
}

/// The offset at a moment, and whether the zone's rules call it daylight saving.
struct Rule {
    int offset;
    bool daylight;
};

/// The caller holds `zoneMutex`.
std::optional<Rule> ruleWhileLocked(int64_t moment) {
    const time_t time = moment;
    tm fields{};
    if (!localtime_r(&time, &fields)) return std::nullopt;
    return Rule{static_cast<int>(fields.tm_gmtoff), fields.tm_isdst > 0};
}

chrono::sys_days dayOf(const CivilTime& time) {
    return chrono::year(time.year) / time.month / time.day;
}

}  // namespace

CivilTime CivilTime::inUtc(int64_t moment) {
    const chrono::sys_seconds time{chrono::seconds(moment)};
    const auto midnight = chrono::floor<chrono::days>(time);
    const chrono::year_month_day date(midnight);
    const chrono::hh_mm_ss clock(time - midnight);
    return {int(date.year()),           int(unsigned(date.month())),  int(unsigned(date.day())),
            int(clock.hours().count()), int(clock.minutes().count()), int(clock.seconds().count())};
}

bool CivilTime::hasValidDate() const {
    return within(year, kFirstYear, kLastYear) && within(month, 1, 12) && within(day, 1, daysInMonth(year, month));
}

bool CivilTime::hasValidTime() const {
    return within(hour, 0, 23) && within(minute, 0, 59) && within(second, 0, 59);
}

int64_t CivilTime::momentInUtc() const {
    const auto time = dayOf(*this) + chrono::hours(hour) + chrono::minutes(minute) + chrono::seconds(second);
    return time.time_since_epoch().count();
}

int CivilTime::weekday() const {
    return int(chrono::weekday(dayOf(*this)).c_encoding());
}

int daysInMonth(int year, int month) {
    return int(unsigned((chrono::year(year) / month / chrono::last).day()));
}

std::optional<ZoneState> zoneAt(int64_t moment) {
    const std::lock_guard lock(zoneMutex);
    tzset();
    const auto now = ruleWhileLocked(moment);
    if (!now) return std::nullopt;
    // Some zones' rules call winter the exception (Ireland's do), so their flag cannot say which hour people call
    // daylight saving; but wherever the offset changes with the flag, the lower side is standard time. A change of
    // offset that keeps the flag moves standard time itself. A sample a day finds every change of the year.
    const int year = CivilTime::inUtc(moment + now->offset).year;
    const int64_t firstNoon = CivilTime{year, 1, 1, 12, 0, 0}.momentInUtc() - now->offset;
    const int days = daysInMonth(year, 2) == 29 ? 366 : 365;
    std::optional<int> standard;
    std::optional<Rule> previous;
    for (int day = 0; day < days; ++day) {
        const auto rule = ruleWhileLocked(firstNoon + int64_t{day} * kSecondsPerDay);
        if (rule && previous && rule->offset != previous->offset && rule->daylight != previous->daylight) {
            const int lower = std::min(rule->offset, previous->offset);
            standard = std::min(standard.value_or(lower), lower);
        }
        previous = rule;
    }
    return ZoneState{now->offset, standard && now->offset > *standard};
}

std::optional<int> zoneOffsetAt(int64_t moment) {
    const std::lock_guard lock(zoneMutex);
    tzset();
    const auto rule = ruleWhileLocked(moment);
    return rule ? std::optional(rule->offset) : std::nullopt;
}

std::optional<CivilTime> localTimeAt(int64_t moment) {
    const auto offset = zoneOffsetAt(moment);
    return offset ? std::optional(CivilTime::inUtc(moment + *offset)) : std::nullopt;
}

// Not by mktime, whose choice within a repeated hour depends on what it was asked before.
std::optional<int64_t> momentOfLocalTime(const CivilTime& local) {
    if (!local.isValid()) return std::nullopt;
    const int64_t shown = local.momentInUtc();
    const auto before = zoneOffsetAt(shown - kSecondsPerDay), after = zoneOffsetAt(shown + kSecondsPerDay);
    if (!before || !after) return std::nullopt;
    const auto fits = [&](int offset) { return zoneOffsetAt(shown - offset) == offset; };
    return shown - (*before == *after || fits(*before) || !fits(*after) ? *before : *after);
}

}  // namespace qf::platform
