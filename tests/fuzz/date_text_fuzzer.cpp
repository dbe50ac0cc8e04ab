/*
 * Feeds any text to the date parsers, where a crash is the failure to find. If the text holds two
 * ISO 8601 dates, it also takes their difference and aborts when there is none or a part of it is
 * negative.
 */
#include <algorithm>
#include <cstdlib>

#include "base/bytes.h"
#include "core/utils/date_difference.h"
#include "core/utils/date_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    const std::string_view text = qf::asText({bytes, length});
    qf::QFFileUtilsWin_parseLocalDateTime(text);
    qf::parseIso8601Day(text);

    // Two lines are two dates, and no part of their difference may be negative.
    const size_t lineEnd = std::min(text.find('\n'), text.size());
    // Without a line end `lineEnd` is the size of the text, so the second part is empty and substr
    // stays in range.
    const auto first = qf::parseIso8601(text.substr(0, lineEnd)), second = qf::parseIso8601(text.substr(lineEnd));
    if (!first || !second) return 0;
    const auto span = qf::localDifference(std::min(*first, *second), std::max(*first, *second));
    if (!span || std::min({span->years, span->months, span->days, span->hours, span->minutes, span->seconds}) < 0) {
        std::abort();
    }
    return 0;
}
