/*
 * Asks ICU how a locale writes dates and times, and turns the answers into the pictures and names
 * that formatDate and formatTime take. DateConventions::of opens the ICU objects, and each text
 * read from them passes through icuText and, if it is a pattern, on through
 * pictureOfUnicodePattern. Nothing here reports an error: an object that does not open or a read
 * that fails leaves an empty text. userDateConventions keeps the result for the user's locale for
 * the life of the process.
 */
#include "core/utils/date_conventions.h"

#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/udatpg.h>

#include <algorithm>

#include "base/handle.h"
#include "base/utf.h"
#include "core/utils/user_locale.h"

namespace qf {
namespace {

using Formatter = Handle<UDateFormat, udat_close>;

/// What `read(buffer, capacity, status)` gives, or an empty text.
template <class Read>
std::string icuText(Read read) {
    // Counted in UTF-16 units. A longer text makes ICU set an overflow error, so it comes back
    // empty, not cut short. One of exactly 256 units has no terminator but is still read whole,
    // since `length` bounds it.
    constexpr int32_t kCapacity = 256;
    char16_t buffer[kCapacity];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = read(buffer, kCapacity, &status);
    return U_SUCCESS(status) && length > 0 ? toUtf8({buffer, static_cast<size_t>(length)}) : "";
}

Formatter openFormatter(const std::string& locale, UDateFormatStyle date, UDateFormatStyle time) {
    UErrorCode status = U_ZERO_ERROR;
    // udat_open takes the time style before the date style, the reverse of this function's order.
    // The zone has no effect on the patterns and names read later, and -1 says that its text ends
    // at a NUL.
    return Formatter(udat_open(time, date, locale.c_str(), u"GMT", -1, nullptr, 0, &status));
}

std::string pictureOf(const Formatter& formatter) {
    if (!formatter) return "";
    // `out` stands for the buffer, capacity and status that icuText supplies. `false` asks for the
    // standard pattern letters, not localized ones, which the translation would not recognize.
    return pictureOfUnicodePattern(
        icuText([&](auto... out) { return udat_toPattern(formatter.get(), false, out...); }));
}

/// From a skeleton, since ICU's own short date has only two digits of the year.
std::string shortDatePicture(const std::string& locale) {
    // The skeleton names only the fields wanted; ICU picks their order and separators. For US
    // English it gives "M/d/y", which becomes "M/d/yyyy".
    UErrorCode status = U_ZERO_ERROR;
    const Handle<UDateTimePatternGenerator, udatpg_close> generator(udatpg_open(locale.c_str(), &status));
    if (!generator) return "";
    return pictureOfUnicodePattern(
        icuText([&](auto... out) { return udatpg_getBestPattern(generator.get(), u"yMd", -1, out...); }));
}

CalendarNames namesOf(const Formatter& formatter) {
    const auto symbol = [&](UDateFormatSymbolType type, int index) {
        return icuText([&](auto... out) { return udat_getSymbols(formatter.get(), type, index, out...); });
    };
    // `index` is where ICU's own numbering starts. Its weekdays count from 1, so starting at
    // UCAL_SUNDAY puts Sunday in element 0, while months and halves of the day count from 0.
    const auto fill = [&](auto& list, UDateFormatSymbolType type, int index = 0) {
        for (std::string& name : list) name = symbol(type, index++);
    };
    CalendarNames names;
    if (!formatter) return names;
    fill(names.weekdays.full, UDAT_STANDALONE_WEEKDAYS, UCAL_SUNDAY);
    fill(names.weekdays.abbreviated, UDAT_STANDALONE_SHORT_WEEKDAYS, UCAL_SUNDAY);
    fill(names.months.full, UDAT_STANDALONE_MONTHS);
    fill(names.months.abbreviated, UDAT_STANDALONE_SHORT_MONTHS);
    fill(names.monthsWithDay.full, UDAT_MONTHS);
    fill(names.monthsWithDay.abbreviated, UDAT_SHORT_MONTHS);
    fill(names.halvesOfDay, UDAT_AM_PMS);
    // ICU lists the era before year 1 at index 0.
    constexpr int kCommonEra = 1;
    names.era = symbol(UDAT_ERAS, kCommonEra);
    return names;
}

}  // namespace

DateConventions DateConventions::of(const std::string& locale) {
    // "de-DE" becomes "de_DE@calendar=gregorian". Without the keyword, a locale such as Thai would
    // give the patterns and eras of its own default calendar.
    std::string id = locale + "@calendar=gregorian";
    std::replace(id.begin(), id.end(), '-', '_');
    const Formatter fullDate = openFormatter(id, UDAT_FULL, UDAT_NONE);
    return {.longDate = pictureOf(fullDate),
            .shortDate = shortDatePicture(id),
            .time = pictureOf(openFormatter(id, UDAT_NONE, UDAT_MEDIUM)),
            .timeWithoutSeconds = pictureOf(openFormatter(id, UDAT_NONE, UDAT_SHORT)),
            .names = namesOf(fullDate)};
}

const DateConventions& userDateConventions() {
    // Built on the first call, with other threads waiting for it. The object is never deleted, so
    // the reference stays valid even while the process exits. A locale changed later is not picked
    // up.
    static const auto& conventions = *new DateConventions(DateConventions::of(userLocale().tag()));
    return conventions;
}

}  // namespace qf
