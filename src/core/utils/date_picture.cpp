#include "core/utils/date_picture.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "base/ascii.h"
#include "base/utf.h"

namespace qf {
namespace {

using platform::CivilTime;

constexpr char kQuote = '\'';
constexpr size_t kShortName = 3;
constexpr size_t kFullName = 4;

/// Cuts a picture or a pattern into quoted texts and runs of one character.
std::vector<std::string_view> elementsOf(std::string_view picture) {
    std::vector<std::string_view> elements;
    while (!picture.empty()) {
        const size_t end = picture.front() == kQuote ? std::min(picture.find(kQuote, 1), picture.size()) + 1
                                                     : picture.find_first_not_of(picture.front());
        elements.push_back(picture.substr(0, end));
        picture.remove_prefix(elements.back().size());
    }
    return elements;
}

std::string padded(int number, size_t width) {
    return (width > 1 && number < 10 ? "0" : "") + std::to_string(number);
}

template <size_t count>
std::string nameOf(const CalendarNames::Names<count>& names, int index, size_t width) {
    return (width == kShortName ? names.abbreviated : names.full)[static_cast<size_t>(index)];
}

std::string firstLetterOf(std::string_view word) {
    std::string_view rest = word;
    if (!rest.empty()) takeUtf8(rest);
    return std::string(word.substr(0, word.size() - rest.size()));
}

std::string formatElement(std::string_view element, const CivilTime& time, const CalendarNames& names,
                          const CalendarNames::Names<12>& months) {
    const size_t width = element.size();
    switch (element.front()) {
        case 'd': return width < kShortName ? padded(time.day, width) : nameOf(names.weekdays, time.weekday(), width);
        case 'M': return width < kShortName ? padded(time.month, width) : nameOf(months, time.month - 1, width);
        case 'y': return std::to_string(time.year);
        case 'g': return names.era;
        case 'h': return padded((time.hour + 11) % 12 + 1, width);
        case 'H': return padded(time.hour, width);
        case 'm': return padded(time.minute, width);
        case 's': return padded(time.second, width);
        case 't': {
            const std::string& half = names.halvesOfDay[time.hour >= 12];
            return width == 1 ? firstLetterOf(half) : half;
        }
        case kQuote: return element == "''" ? "'" : std::string(ascii::trim(element, "'"));
        default: return std::string(element);
    }
}

std::string format(std::string_view picture, const CivilTime& time, const CalendarNames& names) {
    const std::vector<std::string_view> elements = elementsOf(picture);
    const auto isDayNumber = [](std::string_view element) { return element == "d" || element == "dd"; };
    const auto& months =
        std::any_of(elements.begin(), elements.end(), isDayNumber) ? names.monthsWithDay : names.months;
    std::string text;
    bool afterQuotes = false;
    for (const std::string_view element : elements) {
        // Where two quoted texts meet, their quotes are a doubled one inside a single text.
        const bool quoted = element.front() == kQuote && element != "''";
        if (quoted && afterQuotes) text += kQuote;
        afterQuotes = quoted;
        text += formatElement(element, time, names, months);
    }
    return text;
}

std::string translateElement(std::string_view element) {
    const size_t width = std::min(element.size(), kFullName);
    switch (element.front()) {
        case 'E':
        case 'e':
        case 'c': return width == kFullName ? "dddd" : "ddd";
        case 'L': return std::string(width, 'M');
        case 'y':
        case 'Y': return "yyyy";
        case 'G': return "gg";
        case 'K': return std::string(width, 'h');
        case 'k': return std::string(width, 'H');
        case 'a':
        case 'b':
        case 'B': return "tt";
        default: return std::string(element);
    }
}

/// One character of a picture, and the bytes that it takes.
struct Character {
    char32_t code;
    size_t at;
    size_t end;
};

std::vector<Character> charactersOf(std::string_view picture) {
    std::vector<Character> characters;
    for (std::string_view rest = picture; !rest.empty();) {
        const size_t at = picture.size() - rest.size();
        const char32_t code = takeUtf8(rest).value_or(kReplacementCharacter);
        characters.push_back({code, at, picture.size() - rest.size()});
    }
    return characters;
}

/// The commas of the scripts that dates are written in; one of them joins a weekday to the rest of a date.
constexpr char32_t kCommas[] = {
    U',',      U'\u055D', U'\u060C', U'\u07F8', U'\u104A', U'\u1363', U'\u1802', U'\u1808', U'\u2E41', U'\u3001',
    U'\uA4FE', U'\uA60D', U'\uA6F5', U'\uFE10', U'\uFE11', U'\uFE50', U'\uFE51', U'\uFF0C', U'\uFF64',
};

bool isComma(const Character& c) {
    return std::find(std::begin(kCommas), std::end(kCommas), c.code) != std::end(kCommas);
}

bool isBlank(const Character& c) {
    return u_isUWhiteSpace(static_cast<UChar32>(c.code));
}

std::string replacingAll(std::string text, std::string_view old, std::string_view replacement) {
    for (size_t at = text.find(old); at != text.npos; at = text.find(old, at + replacement.size())) {
        text.replace(at, old.size(), replacement);
    }
    return text;
}

}  // namespace

std::optional<std::string> formatDate(std::string_view picture, const CivilTime& date, const CalendarNames& names) {
    return date.hasValidDate() ? std::optional(format(picture, date, names)) : std::nullopt;
}

std::optional<std::string> formatTime(std::string_view picture, const CivilTime& time, const CalendarNames& names) {
    return time.hasValidTime() ? std::optional(format(picture, time, names)) : std::nullopt;
}

std::string pictureOfUnicodePattern(std::string_view pattern) {
    constexpr std::string_view kNarrowNoBreakSpace = "\u202F";
    std::string picture;
    for (const std::string_view element : elementsOf(pattern)) picture += translateElement(element);
    return replacingAll(picture, kNarrowNoBreakSpace, " ");
}

bool KSDate_removeWeekday(std::string& picture, bool isLong) {
    const std::string_view weekday = isLong ? "dddd" : "ddd";
    const size_t at = picture.find(weekday);
    if (at == picture.npos) return false;
    picture.erase(at, weekday.size());

    const std::vector<Character> characters = charactersOf(picture);
    const auto after =
        std::find_if(characters.begin(), characters.end(), [&](const Character& c) { return c.at >= at; });
    if (const auto comma = std::find_if(after, characters.end(), isComma); comma != characters.end()) {
        if (std::all_of(after, comma, isBlank)) picture.erase(at, comma->end - at);
    } else {
        // The first character is never taken for the comma before the weekday.
        const auto before = std::find_if_not(std::make_reverse_iterator(after), characters.rend(), isBlank);
        if (before != characters.rend() && before->at > 0 && isComma(*before)) {
            picture.erase(before->at, at - before->at);
        }
    }
    return true;
}

std::string withoutWeekday(std::string picture) {
    if (!KSDate_removeWeekday(picture, true)) KSDate_removeWeekday(picture, false);
    return picture;
}

std::string withShortMonths(std::string picture) {
    return replacingAll(std::move(picture), "MMMM", "MMM");
}

}  // namespace qf
