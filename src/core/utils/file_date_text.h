#pragma once

#include "platform/file_attributes.h"

namespace qf {

/// Reads "2015-06-01T12:30:00" as local time. Whatever follows is ignored, even a zone.
std::optional<platform::FileTime> QFFileUtilsWin_parseLocalDateTime(std::string_view text);

}  // namespace qf
