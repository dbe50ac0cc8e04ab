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

/// The commas of the scripts that dates are written in; one of them may join a weekday to the rest of a date.
constexpr char32_t kCommas[] = {
    U',',      U'\u055D', U'\u060C', U'\u07F8', U'\u104A', U'\u1363', U'\u1802', U'\u1808', U'\u2E41', U'\u3001',
    U'\uA4FE', U'\uA60D', U'\uA6F5', U'\uFE10', U'\uFE11', U'\uFE50', U'\uFE51', U'\uFF0C', U'\uFF64',
};

/// A run of a picture's fields' letters, of blanks, or of words (any other text, quoted or not), or one comma.
struct Piece {
    enum Kind { kField, kBlank, kComma, kWord } kind;
    size_t at;
    size_t end;
};

using Pieces = std::vector<Piece>;

Piece::Kind kindOf(char32_t code) {
    if (code < 0x80 && ascii::isLetter(static_cast<char>(code))) return Piece::kField;
    if (u_isUWhiteSpace(static_cast<UChar32>(code))) return Piece::kBlank;
    if (std::find(std::begin(kCommas), std::end(kCommas), code) != std::end(kCommas)) return Piece::kComma;
    return Piece::kWord;
}

/// The pieces of `picture` from `at` to `end`, none of which joins one before `at`.
void appendPieces(Pieces& pieces, std::string_view picture, size_t at, size_t end) {
    const size_t first = pieces.size();
    for (std::string_view rest = picture.substr(at, end - at); !rest.empty();) {
        const size_t from = end - rest.size();
        Piece::Kind kind = Piece::kWord;
        if (rest.front() == kQuote) {
            rest.remove_prefix(std::min(rest.find(kQuote, 1), rest.size() - 1) + 1);
        } else {
            kind = kindOf(takeUtf8(rest).value_or(kReplacementCharacter));
        }
        if (kind != Piece::kComma && pieces.size() > first && pieces.back().kind == kind) {
            pieces.back().end = end - rest.size();
        } else {
            pieces.push_back({kind, from, end - rest.size()});
        }
    }
}

/// Where what joins a weekday to the field after it ends; `first` is the first piece after the weekday. That is the
/// blanks and the comma right after the weekday, and then the words up to that field, unless a word belongs to the
/// field: one that touches it, or one that the picture sets elsewhere too, as a date that puts the same word before
/// each of its fields does. A comma among those words keeps them all. The blanks before the field stay.
size_t endOfJoint(std::string_view picture, const Pieces& pieces, Pieces::const_iterator first) {
    const auto field = std::find_if(first, pieces.end(), [](const Piece& p) { return p.kind == Piece::kField; });
    size_t end = first == pieces.end() ? picture.size() : first->at;
    auto next = first;
    if (next != field && next->kind == Piece::kBlank) ++next;
    if (next != field && next->kind == Piece::kComma) end = (next++)->end;
    if (std::any_of(next, field, [](const Piece& p) { return p.kind == Piece::kComma; })) return end;

    const auto text = [&](const Piece& p) { return picture.substr(p.at, p.end - p.at); };
    for (; next != field; ++next) {
        if (next->kind == Piece::kBlank) continue;
        const bool touchesField = field != pieces.end() && next->end == field->at;
        const bool isRepeated = std::any_of(pieces.begin(), pieces.end(), [&](const Piece& p) {
            return &p != &*next && p.kind == Piece::kWord && text(p) == text(*next);
        });
        if (touchesField || isRepeated) break;
        end = next->end;
    }
    return end;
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

    // Cut apart at the weekday, so that what touched it on either side stays a piece of its own.
    Pieces pieces;
    appendPieces(pieces, picture, 0, at);
    appendPieces(pieces, picture, at, picture.size());
    const auto isComma = [](const Piece& p) { return p.kind == Piece::kComma; };
    const auto after = std::find_if(pieces.begin(), pieces.end(), [&](const Piece& p) { return p.at >= at; });
    const size_t end = endOfJoint(picture, pieces, after);
    picture.erase(at, end - at);
    if (std::any_of(after, pieces.end(), isComma)) return true;

    // Else a comma before the weekday joins it, but never the picture's first character.
    auto before = std::make_reverse_iterator(after);
    if (before != pieces.rend() && before->kind == Piece::kBlank) ++before;
    if (before != pieces.rend() && before->at > 0 && isComma(*before)) picture.erase(before->at, at - before->at);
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
