// KSDateImp: clocks, the time zone, ISO 8601 texts and the distance between dates.

#include "core/utils/date_module.h"

#include <algorithm>

#include "base/monotonic_clock.h"
#include "core/utils/date_difference.h"
#include "core/utils/date_text.h"
#include "core/utils/modules.h"
#include "core/utils/time_value.h"
#include "platform/clock.h"

namespace qf {
namespace {

using platform::CivilTime;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kBadDateText = "Invalid formatting of date string(s)";
constexpr const char* kNoStartAndEnd = "Missing required arguments.Expected: A start and end date";
constexpr const char* kNoZone = "Failed to get time zone information";

/// A zone can move the calendar's first hours to before it.
bool isOnCalendar(milliseconds time) {
    // Compares in milliseconds, so the very first moment still counts as on the calendar.
    return time >= seconds(kFirstMoment);
}

double inSeconds(milliseconds span) {
    return std::chrono::duration<double>(span).count();
}

template <class T>
T orRaise(lua_State* L, const std::optional<T>& value, const char* message) {
    // Reading `*value` below relies on lua::raise not returning.
    if (!value) lua::raise(L, message);
    return *value;
}

/// Arguments 1 and 2, as `parse` reads them.
template <class Parse>
auto checkTwoDates(lua_State* L, Parse parse, const char* whenMissing) {
    // Both arguments are fetched before either is parsed, so a missing second date is reported as
    // missing even when the first is malformed. The order of the two parses does not matter, as
    // they share one message.
    const std::string_view first = orRaise(L, lua::toString(L, 1), whenMissing);
    const std::string_view second = orRaise(L, lua::toString(L, 2), whenMissing);
    return std::pair(orRaise(L, parse(first), kBadDateText), orRaise(L, parse(second), kBadDateText));
}

CivilTime fieldsOf(lua_State* L, double time, bool local) {
    // Only local time needs the system's zone rules, so only that path can raise kNoZone.
    const int64_t moment = momentOfTimeValue(time);
    return local ? orRaise(L, platform::localTimeAt(moment), kNoZone) : CivilTime::inUtc(moment);
}

int64_t presentMoment() {
    return std::chrono::floor<seconds>(platform::wallTime()).count();
}

int timeNow_L(lua_State* L) {
    const auto now = platform::wallTime();
    // Rounding down, not toward zero, keeps `now - moment` from being negative, which the cast to
    // an unsigned type needs.
    const auto moment = std::chrono::floor<seconds>(now);
    return lua::results(L, timeValueOf(moment.count(), static_cast<uint32_t>((now - moment).count())));
}

int timeNowForAnimation_L(lua_State* L) {
    return lua::results(L, KSDate_monotonicSeconds());
}

int timeIntervalSinceAppLaunch_L(lua_State* L) {
    return lua::results(L, secondsSinceLaunch());
}

int timeZoneInIso8601Format_L(lua_State* L) {
    const auto offset = platform::zoneOffsetAt(presentMoment());
    // With no offset the function returns no values and raises nothing, unlike
    // timeZoneAdjustmentInSeconds_L.
    return offset ? lua::results(L, formatZoneOffset(*offset)) : 0;
}

int timeZoneAdjustmentInSeconds_L(lua_State* L) {
    const platform::ZoneState zone = orRaise(L, platform::zoneAt(presentMoment()), kNoZone);
    return lua::results(L, zone.offset, zone.daylightSaving);
}

int decomposeTime_L(lua_State* L) {
    const double time = orRaise(L, lua::toNumber(L, 1), "Missing/invalid time parameter");
    // Without a second argument the fields are in UTC.
    const CivilTime fields = fieldsOf(L, time, lua::toBoolean(L, 2).value_or(false));
    // The calendar fields hold whole seconds, so the fraction is worked out here and added to the
    // second: 10.25 gives 0.25, and -1.25 gives 0.75, since floor goes down to -2. Infinity minus
    // itself is not a number, hence the test.
    const double fraction = std::isfinite(time) ? time - std::floor(time) : 0;
    return lua::results(L, fields.year, fields.month, fields.day, fields.hour, fields.minute, fields.second + fraction);
}

int formatDateTimeAsUTC_L(lua_State* L) {
    // The text has whole seconds only; a fraction in the argument is dropped.
    return lua::results(L, formatIso8601(fieldsOf(L, luaL_checknumber(L, 1), false)));
}

int formatDateTimeAsLocal_L(lua_State* L) {
    return lua::results(L, formatIso8601(fieldsOf(L, luaL_checknumber(L, 1), true)));
}

int iso8601ToTimeIntervalSinceReference_L(lua_State* L) {
    const auto text = orRaise(L, lua::toString(L, 1), "Missing required arguments. Expected: An ISO8601 date");
    const milliseconds time = orRaise(L, parseIso8601(text), kBadDateText);
    if (!isOnCalendar(time)) lua::raise(L, "Unable to convert time");
    // The parser counts from 1970, so the result is shifted to count from kReferenceMoment. It is
    // negative for earlier dates.
    return lua::results(L, inSeconds(time - seconds(kReferenceMoment)));
}

int diffInSeconds_L(lua_State* L) {
    const auto [start, end] = checkTwoDates(L, parseIso8601, kNoStartAndEnd);
    // If the smaller of the two is on the calendar, so is the other.
    if (!isOnCalendar(std::min(start, end))) lua::raise(L, kBadDateText);
    // Signed: negative when the end comes before the start.
    return lua::results(L, inSeconds(end - start));
}

int diffInDays_L(lua_State* L) {
    // Only the day part of each text is read, so times and zones do not count: from
    // 2024-03-01T23:59:00 to 2024-03-02T00:01:00 is 1 day. Both days are taken in UTC, where no
    // clock change can make one shorter, so the division leaves no remainder.
    const auto [start, end] = checkTwoDates(L, parseIso8601Day, kNoStartAndEnd);
    return lua::results(L, (end.momentInUtc() - start.momentInUtc()) / platform::kSecondsPerDay);
}

int localizedDiffInAllComponents_L(lua_State* L) {
    const auto [first, second] = checkTwoDates(L, parseIso8601, "Missing required arguments. Expected: Two dates.");
    // std::minmax returns references, which is fine for these two named values but would dangle if
    // it were given temporaries.
    const auto [earlier, later] = std::minmax(first, second);
    // localDifference expects its arguments in order. A date off the calendar and a failed zone
    // lookup both end in the same message.
    const DateDifference span = orRaise(L, isOnCalendar(earlier) ? localDifference(earlier, later) : std::nullopt,
                                        "Invalid input for start or endDates");
    // The parts of the span carry no sign, so the leading boolean tells Lua that the first date
    // was the later one.
    return lua::results(L, first > second, span.years, span.months, span.days, span.hours, span.minutes, span.seconds);
}

constexpr luaL_Reg kFunctions[] = {
    {"timeNow", lua::entry<timeNow_L>},
    {"timeNowForAnimation", lua::entry<timeNowForAnimation_L>},
    {"timeIntervalSinceAppLaunch", lua::entry<timeIntervalSinceAppLaunch_L>},
    {"timeZoneInIso8601Format", lua::entry<timeZoneInIso8601Format_L>},
    {"timeZoneAdjustmentInSeconds", lua::entry<timeZoneAdjustmentInSeconds_L>},
    {"decomposeTime", lua::entry<decomposeTime_L>},
    {"iso8601ToTimeIntervalSinceReference", lua::entry<iso8601ToTimeIntervalSinceReference_L>},
    {"formatDateTimeAsUTC", lua::entry<formatDateTimeAsUTC_L>},
    {"formatDateTimeAsLocal", lua::entry<formatDateTimeAsLocal_L>},
    {"diffInSeconds", lua::entry<diffInSeconds_L>},
    {"diffInDays", lua::entry<diffInDays_L>},
    {"localizedDiffInAllComponents", lua::entry<localizedDiffInAllComponents_L>},
    {},
};

}  // namespace

int openKSDateImp_L(lua_State* L) {
    lua::pushModule(L, kFunctions);
    // With a null name, luaL_register adds to the table on top of the stack. That is the module
    // pushed just above, so the order of these two calls matters.
    luaL_register(L, nullptr, kLocaleDateFunctions);
    return 1;
}

}  // namespace qf
