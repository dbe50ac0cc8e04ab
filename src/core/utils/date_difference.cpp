#include "core/utils/date_difference.h"

#include <algorithm>

#include "platform/local_time.h"

namespace qf {
namespace {

using platform::CivilTime;
using std::chrono::milliseconds;

int64_t wholeSeconds(milliseconds time) {
    return std::chrono::floor<std::chrono::seconds>(time).count();
}

/// The length of the month that days are borrowed from: the starting month, as it last came round.
int borrowedMonthLength(const CivilTime& from, const CivilTime& to) {
    const int year = from.year == to.year || to.month > from.month ? to.year : to.year - 1;
    return std::max(platform::daysInMonth(year, from.month), from.day);
}

/// Of two readings of a clock that never changes its offset.
DateDifference difference(milliseconds earlier, milliseconds later) {
    const CivilTime from = CivilTime::inUtc(wholeSeconds(earlier)), to = CivilTime::inUtc(wholeSeconds(later));
    const auto fraction = [](milliseconds time) { return time - std::chrono::seconds(wholeSeconds(time)); };

    bool borrow = fraction(later) < fraction(earlier);
    const auto subtract = [&borrow](int end, int start, int radix) {
        const int part = end - start - borrow;
        borrow = part < 0;
        return borrow ? part + radix : part;
    };
    DateDifference span;
    span.seconds = subtract(to.second, from.second, 60);
    span.minutes = subtract(to.minute, from.minute, 60);
    span.hours = subtract(to.hour, from.hour, 24);
    span.days = subtract(to.day, from.day, borrowedMonthLength(from, to));
    span.months = subtract(to.month, from.month, 12);
    span.years = to.year - from.year - borrow;
    return span;
}

}  // namespace

std::optional<DateDifference> localDifference(milliseconds earlier, milliseconds later) {
    const auto startOffset = platform::zoneOffsetAt(wholeSeconds(earlier));
    const auto endOffset = platform::zoneOffsetAt(wholeSeconds(later));
    if (!startOffset || !endOffset) return std::nullopt;
    const milliseconds start = earlier + std::chrono::seconds(*startOffset);
    const milliseconds end = later + std::chrono::seconds(*endOffset);
    // When the clocks go back, the later time may show less than the earlier.
    return difference(start, end >= start ? end : later + std::chrono::seconds(*startOffset));
}

}  // namespace qf
