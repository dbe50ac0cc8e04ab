// Dates as texts for programs to read. Every reader refuses a date or time that does not exist.

#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_attributes.h"
#include "platform/local_time.h"

namespace qf {

/// Reads "2015-06-01T12:30:00.25+02:00" and its looser spellings as the time since 1970. Without a zone it is local.
std::optional<std::chrono::milliseconds> parseIso8601(std::string_view text);

/// Reads "2015-06-01" as that day's midnight. Whatever follows is ignored.
std::optional<platform::CivilTime> parseIso8601Day(std::string_view text);

/// Reads "2015-06-01T12:30:00" as local time. Whatever follows is ignored, even a zone.
std::optional<platform::FileTime> QFFileUtilsWin_parseLocalDateTime(std::string_view text);

/// "2015-06-01T12:30:00", without a zone.
std::string formatIso8601(const platform::CivilTime& time);

/// "+05:30" for that many seconds east of UTC.
std::string formatZoneOffset(int offset);

}  // namespace qf
