/*
 * Cuts a date and time off the front of a text number by number and has the platform turn them
 * into a moment, giving nothing when a part is missing or the local time does not convert.
 */
#include "core/utils/file_date_text.h"

#include <charconv>

#include "base/ascii.h"
#include "platform/local_time.h"

namespace qf {
namespace {

/// Takes `prefix` and then one or more digits.
bool takeNumber(std::string_view& text, std::string_view prefix, int& number) {
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    // `from_chars` accepts a minus sign, so without this test "2015--6" would give month -6. A
    // number too large for `int` is refused by the `ec` check below.
    if (text.empty() || !ascii::isDigit(text.front())) return false;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), number);
    text.remove_prefix(static_cast<size_t>(read.ptr - text.data()));
    return read.ec == std::errc();
}

}  // namespace

std::optional<platform::FileTime> QFFileUtilsWin_parseLocalDateTime(std::string_view text) {
    platform::CivilTime local;
    // The count of digits is free, so "2015-6-1T9:5:0" is read too.
    const bool complete = takeNumber(text, "", local.year) && takeNumber(text, "-", local.month) &&
                          takeNumber(text, "-", local.day) && takeNumber(text, "T", local.hour) &&
                          takeNumber(text, ":", local.minute) && takeNumber(text, ":", local.second);
    const auto moment = complete ? platform::momentOfLocalTime(local) : std::nullopt;
    return moment ? std::optional(platform::FileTime{*moment}) : std::nullopt;
}

}  // namespace qf
