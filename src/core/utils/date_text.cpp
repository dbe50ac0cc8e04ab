/*
 * Reads ISO 8601 texts into moments or calendar days, and writes calendar fields and zone offsets
 * back as text. The parsers run a Scanner over the text once from front to back: takeDay,
 * takeTimeOfDay and takeZone share it along with one CivilTime, so they must run in that order.
 * The first that fails ends the parse with an empty result. Whatever follows the last field that a
 * parser needs is left unread. QFFileUtilsWin_parseLocalDateTime uses the same scanner but takes
 * bare digits only.
 */
#include "core/utils/date_text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "base/ascii.h"

namespace qf {
namespace {

using platform::CivilTime;

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

/// Takes fields off the front of a text, which ends at its first NUL.
class Scanner {
public:
    explicit Scanner(std::string_view text) : rest_(text.substr(0, text.find('\0'))) {}

    /// NUL at the end.
    char character() {
        if (rest_.empty()) return '\0';
        const char c = rest_.front();
        rest_.remove_prefix(1);
        return c;
    }

    // character() returns the one it removed, which counts as true because the constructor cut the
    // text before any NUL.
    bool skip(char expected) { return rest_.starts_with(expected) && character(); }

    /// One digit or more, and nothing else.
    bool digits(int& value) { return !rest_.empty() && ascii::isDigit(rest_.front()) && read(value, rest_.npos); }

    /// After any white space, a number of at most `width` characters, a sign included.
    template <class Number>
    bool number(Number& value, size_t width = std::string_view::npos) {
        // std::from_chars takes a minus but neither white space nor a plus, so those are handled
        // here. The plus uses up one character of `width`, and "+-5" is refused. `width` must be
        // at least 1, or `width - 1` would wrap around.
        skipWhiteSpace();
        if (!skip('+')) return read(value, width);
        return !rest_.starts_with('-') && read(value, width - 1);
    }

    /// After any white space, at most `width` other characters.
    std::string_view word(size_t width) {
        skipWhiteSpace();
        // When no white space follows, find_first_of gives npos, and `width` or the end of the
        // text sets the limit.
        const std::string_view taken = rest_.substr(0, std::min(width, rest_.find_first_of(kWhiteSpace)));
        rest_.remove_prefix(taken.size());
        return taken;
    }

private:
    // In a text of nothing but white space the search gives npos, so the smaller value, the whole
    // size, is removed.
    void skipWhiteSpace() { rest_.remove_prefix(std::min(rest_.size(), rest_.find_first_not_of(kWhiteSpace))); }

    template <class Number>
    bool read(Number& value, size_t width) {
        // Does not depend on the C locale, so the decimal separator is always a point. If no
        // number is found, nothing is removed and `value` keeps what it had, which
        // takeZoneDistance relies on.
        const auto result = std::from_chars(rest_.data(), rest_.data() + std::min(width, rest_.size()), value);
        rest_.remove_prefix(static_cast<size_t>(result.ptr - rest_.data()));
        return result.ec == std::errc();
    }

    std::string_view rest_;
};

bool takeDay(Scanner& in, CivilTime& time) {
    if (!in.number(time.year, 4)) return false;
    // The first separator is remembered and must come again: 2024/3/5 is read, 2024-03/05 is not.
    const char separator = in.character();
    return (separator == '-' || separator == '.' || separator == '/') && in.number(time.month, 2) &&
           in.skip(separator) && in.number(time.day, 2) && time.hasValidDate();
}

bool takeTimeOfDay(Scanner& in, CivilTime& time, int& milliseconds) {
    double seconds = 0;
    const bool complete = (in.skip('T') || in.skip(' ')) && in.number(time.hour, 2) && in.skip(':') &&
                          in.number(time.minute, 2) && in.skip(':') && in.number(seconds);
    // Written as a negated range so that "nan", which from_chars accepts for a double, is refused
    // too.
    if (!complete || !(seconds >= 0 && seconds < 60)) return false;
    // For 2.3 the second is 2 and the rest comes to about 299.9999999999998, which the nudge lifts
    // to 300. The cap is for fractions such as 0.999999995, which would otherwise reach 1000
    // milliseconds.
    time.second = static_cast<int>(seconds);
    // The nudge keeps a fraction that falls just short in binary from losing a millisecond.
    milliseconds = std::min(static_cast<int>((seconds - time.second) * 1000 + 0.00001), 999);
    return time.hasValidTime();
}

/// The seconds of "05:30", "0530" or "05".
std::optional<int> takeZoneDistance(Scanner& in) {
    constexpr size_t kLongestZone = 9;
    const std::string_view text = in.word(kLongestZone);
    Scanner zone(text);
    int hours = 0, minutes = 0;
    if (!zone.number(hours, 2)) return std::nullopt;
    // Five characters mean that a separator stands between hours and minutes, and it is dropped
    // whatever it is. "05:30" and "0530" both give 19800.
    if (text.size() == std::string_view("05:30").size()) zone.character();
    // The result is ignored on purpose: for "05" nothing is left to read, `minutes` stays 0 and
    // the distance is 18000.
    zone.number(minutes, 2);
    return (hours * 60 + minutes) * 60;
}

/// The moment at which the zone that follows shows `time`.
std::optional<int64_t> takeZone(Scanner& in, const CivilTime& time) {
    const char mark = in.character();
    // A text that ends after the time has no zone and is taken as the device's local time.
    if (mark == '\0') return platform::momentOfLocalTime(time);
    if (mark == 'Z') return time.momentInUtc();
    const auto distance = mark == '+' || mark == '-' ? takeZoneDistance(in) : std::nullopt;
    if (!distance) return std::nullopt;
    // A zone marked + is ahead of UTC, so its distance is taken away: 12:00+05:30 is 06:30 in UTC.
    return time.momentInUtc() + (mark == '-' ? *distance : -*distance);
}

}  // namespace

std::optional<std::chrono::milliseconds> parseIso8601(std::string_view text) {
    Scanner in(text);
    CivilTime time;
    int milliseconds = 0;
    const auto moment = takeDay(in, time) && takeTimeOfDay(in, time, milliseconds) ? takeZone(in, time) : std::nullopt;
    if (!moment) return std::nullopt;
    // `moment` is in whole seconds, so the milliseconds are added forward, for times before 1970
    // as well.
    return std::chrono::seconds(*moment) + std::chrono::milliseconds(milliseconds);
}

std::optional<CivilTime> parseIso8601Day(std::string_view text) {
    Scanner in(text);
    CivilTime time;
    return takeDay(in, time) ? std::optional(time) : std::nullopt;
}

std::optional<platform::FileTime> QFFileUtilsWin_parseLocalDateTime(std::string_view text) {
    Scanner in(text);
    CivilTime local;
    // Unlike number(), digits() allows no white space or sign and sets no limit on width. A
    // fraction or zone after the seconds is not read.
    const bool complete = in.digits(local.year) && in.skip('-') && in.digits(local.month) && in.skip('-') &&
                          in.digits(local.day) && in.skip('T') && in.digits(local.hour) && in.skip(':') &&
                          in.digits(local.minute) && in.skip(':') && in.digits(local.second);
    const auto moment = complete ? platform::momentOfLocalTime(local) : std::nullopt;
    return moment ? std::optional(platform::FileTime{*moment}) : std::nullopt;
}

std::string formatIso8601(const CivilTime& time) {
    char text[80];
    // The widths are minimums. Six ints of up to 11 characters, five separators and the NUL come
    // to 72, which fits the buffer.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", time.year, time.month, time.day, time.hour,
                  time.minute, time.second);
    return text;
}

std::string formatZoneOffset(int offset) {
    // The sign is written separately because the hours alone can lose it: -1800 gives 30 minutes
    // and 0 hours, and comes out as "-00:30". Seconds left over in the offset are dropped.
    const int minutes = std::abs(offset / 60);
    char text[32];
    std::snprintf(text, sizeof text, "%s%02d:%02d", offset >= 0 ? "+" : "-", minutes / 60, minutes % 60);
    return text;
}

}  // namespace qf
