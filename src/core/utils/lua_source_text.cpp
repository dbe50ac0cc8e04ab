#include "core/utils/lua_source_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "base/ascii.h"
#include "base/numbers.h"

namespace qf {
namespace {

constexpr int kSignificantDigits = 14;

/// Lua's own, and two names that it gives a meaning to. Sorted.
constexpr std::string_view kReservedWords[] = {
    "and",   "arg", "break", "do", "else",   "elseif", "end",  "false", "for",  "function", "if",    "in",
    "local", "nil", "not",   "or", "repeat", "return", "self", "then",  "true", "until",    "while",
};

constexpr const char* escapeOf(char c) {
    switch (c) {
        case '"': return "\\\"";
        case '\\': return "\\\\";
        case '\n': return "\\\n";
        case '\r': return "\\r";
        case '\0': return "\\000";
        default: return nullptr;
    }
}

}  // namespace

void appendLuaNumber(std::string& source, double number) {
    if (!std::isfinite(number)) {
        source += std::isnan(number) ? "0 / 0" : number > 0 ? "1 / 0" : "-1 / 0";
        return;
    }
    // Whole numbers are the common case and far quicker to write. Zero may have a sign.
    const auto whole = exactly<int32_t>(number);
    char text[32];
    const auto written = whole && *whole != 0 ? std::to_chars(text, std::end(text), *whole)
                                              : std::to_chars(text, std::end(text), number, std::chars_format::general,
                                                              kSignificantDigits);
    source.append(text, static_cast<size_t>(written.ptr - text));
}

void appendLuaString(std::string& source, std::string_view text) {
    source += '"';
    size_t runStart = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (const char* escape = escapeOf(text[at])) {
            source.append(text, runStart, at - runStart).append(escape);
            runStart = at + 1;
        }
    }
    source.append(text, runStart) += '"';
}

bool isBareLuaKey(std::string_view key) {
    const auto inName = [](char c) { return ascii::isLetter(c) || ascii::isDigit(c) || c == '_'; };
    return !key.empty() && !ascii::isDigit(key.front()) && std::all_of(key.begin(), key.end(), inName) &&
           !std::binary_search(std::begin(kReservedWords), std::end(kReservedWords), key);
}

bool isLuaNamePath(std::string_view text) {
    for (;;) {
        const size_t dot = text.find('.');
        if (!isBareLuaKey(text.substr(0, dot))) return false;
        if (dot == text.npos) return true;
        text.remove_prefix(dot + 1);
    }
}

}  // namespace qf
