#include "platform/local_time.h"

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

/// A change of the zone's daylight flag: the rules on either side, and the first moment of the later one.
struct Flip {
    int64_t moment;
    Rule before;
    Rule after;
};

/// The caller holds `zoneMutex`. The flags at `early` and `late` differ.
std::optional<Flip> flipWhileLocked(int64_t early, Rule earlyRule, int64_t late, Rule lateRule) {
    while (late - early > 1) {
        const int64_t middle = early + (late - early) / 2;
        const auto rule = ruleWhileLocked(middle);
        if (!rule) return std::nullopt;
        if (rule->daylight == earlyRule.daylight) {
            early = middle;
            earlyRule = *rule;
        } else {
            late = middle;
            lateRule = *rule;
        }
    }
    return Flip{late, earlyRule, lateRule};
}

/// Shorter than every spell of daylight saving or standard time in the zone records, but for a handful of a few days
/// each. The search passes over such a spell only when it falls whole between two of its samples.
constexpr int64_t kFlipSearchStep = 7 * int64_t{kSecondsPerDay};
/// A year and a week either side of the moment: every zone whose daylight saving is negative changes its flag at least
/// once a year.
constexpr int kFlipSearchSteps = 53;

/// Looks for the nearest change of the daylight flag on one side of a moment, a week further out at each step. The
/// caller holds `zoneMutex`.
class FlipSearch {
public:
    FlipSearch(int64_t moment, Rule now, int64_t direction)
        : moment_(moment), now_(now), inner_(now), direction_(direction) {}

    /// Whether the change was found, or cannot be within reach.
    bool isOver() const { return over_; }

    /// The change, if it falls within the next week out.
    std::optional<Flip> step() {
        ++steps_;
        const int64_t outer = moment_ + direction_ * steps_ * kFlipSearchStep;
        const auto rule = ruleWhileLocked(outer);
        over_ = !rule || steps_ == kFlipSearchSteps;
        if (!rule) return std::nullopt;
        if (rule->daylight == now_.daylight) {
            inner_ = *rule;
            return std::nullopt;
        }
        over_ = true;
        const int64_t inner = outer - direction_ * kFlipSearchStep;
        return direction_ < 0 ? flipWhileLocked(outer, *rule, inner, inner_)
                              : flipWhileLocked(inner, inner_, outer, *rule);
    }

private:
    int64_t moment_;
    Rule now_;
    Rule inner_;
    int64_t direction_;
    int steps_ = 0;
    bool over_ = false;
};

/// Whether the side of `flip` that the flag calls daylight saving has the lower offset.
bool lowersTheClock(const Flip& flip) {
    const Rule& daylight = flip.before.daylight ? flip.before : flip.after;
    const Rule& standard = flip.before.daylight ? flip.after : flip.before;
    return daylight.offset < standard.offset;
}

/// Whether the zone's daylight saving is negative at `moment`, whose rule is `now`: whether, at the nearest changes of
/// its daylight flag before and after, the side that the flag calls daylight saving has the lower offset. One change
/// alone does not tell: where standard time moved as the flag flipped (Kyiv's MSK to CEST in 1941, Prague's CET to
/// winter GMT in 1946), the daylight side is the lower one there, and the higher one at the spell's other end.
/// The caller holds `zoneMutex`.
bool isNegativeWhileLocked(int64_t moment, Rule now) {
    // Both sides a week at a time, so that a zone with an ordinary daylight saving is told by its nearest change.
    FlipSearch sides[] = {{moment, now, -1}, {moment, now, 1}};
    int lowering = 0;
    while (!sides[0].isOver() || !sides[1].isOver()) {
        for (FlipSearch& side : sides) {
            if (side.isOver()) continue;
            const auto flip = side.step();
            if (flip && !lowersTheClock(*flip)) return false;
            if (flip && ++lowering == 2) return true;
            if (!flip && side.isOver()) return false;
        }
    }
    return false;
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
    return ZoneState{now->offset, now->daylight != isNegativeWhileLocked(moment, *now)};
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
