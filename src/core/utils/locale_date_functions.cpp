#include "base/ascii.h"
#include "core/utils/date_conventions.h"
#include "core/utils/date_module.h"

namespace qf {
namespace {

using platform::CivilTime;
using Style = std::optional<std::string_view>;

enum Argument { kYear = 1, kMonth, kDay, kHour, kMinute, kSecond, kDateStyle, kTimeStyle };

constexpr const char* kUnknownStyle = "Unrecognized style parameter";
constexpr const char* kNoText = "GetDateFormatEx returned error";

struct Component {
    std::string_view name;
    std::string_view picture;
    std::string_view abbreviatedPicture;
    decltype(formatDate)* format;
};

constexpr Component kComponents[] = {
    {"year", "yyyy", "yyy", formatDate}, {"month", "MMMM", "MMM", formatDate}, {"day", "dddd", "ddd", formatDate},
    {"hour", "HH", "H", formatTime},     {"minute", "mm", "m", formatTime},    {"second", "ss", "s", formatTime},
    {"ampm", "tt", "t", formatTime},
};

/// A field of the time that is no number counts as 0.
CivilTime checkFields(lua_State* L) {
    if (!lua_isnumber(L, kYear) || !lua_isnumber(L, kMonth) || !lua_isnumber(L, kDay)) {
        lua::raise(L, "Missing required arguments.Expected: year, month and day");
    }
    const auto field = [L](Argument index) { return saturateTo<int>(lua_tonumber(L, index)); };
    return {field(kYear), field(kMonth), field(kDay), field(kHour), field(kMinute), field(kSecond)};
}

Style toStyle(lua_State* L, int index) {
    return lua_isstring(L, index) ? Style(lua_tostring(L, index)) : std::nullopt;
}

std::string localeDatePicture(lua_State* L, Style style) {
    const DateConventions& locale = userDateConventions();
    if (!style || style == "short") return locale.shortDate;
    if (style == "full") return locale.longDate;
    if (style == "long") return withoutWeekday(locale.longDate);
    if (style == "medium") return withShortMonths(withoutWeekday(locale.longDate));
    lua::raise(L, kUnknownStyle);
}

std::string_view politeDatePicture(lua_State* L, Style style) {
    if (!style || style == "long") return "MMMM d, yyyy";
    if (style == "full") return "dddd, MMMM d, yyyy";
    if (style == "medium") return "MMM d, yyyy";
    if (style == "short") return userDateConventions().shortDate;
    lua::raise(L, kUnknownStyle);
}

std::string checkedDateText(lua_State* L, std::string_view picture, const CivilTime& date) {
    std::string text = formatDate(picture, date, userDateConventions().names).value_or("");
    if (text.empty()) lua::raise(L, kNoText);
    return text;
}

/// A time that does not exist is left out.
void appendTime(std::string& text, std::string_view separator, const CivilTime& time, Style style) {
    if (style == "none") return;
    const DateConventions& locale = userDateConventions();
    const auto clock = formatTime(style == "short" ? locale.timeWithoutSeconds : locale.time, time, locale.names);
    if (clock) text.append(text.empty() ? "" : separator).append(*clock);
}

int formatDateTime_L(lua_State* L) {
    const CivilTime time = checkFields(L);
    std::string text = checkedDateText(L, ascii::trim(localeDatePicture(L, toStyle(L, kDateStyle))), time);
    appendTime(text, ", ", time, toStyle(L, kTimeStyle));
    return lua::results(L, text);
}

int politeDate_L(lua_State* L) {
    const CivilTime time = checkFields(L);
    const Style dateStyle = toStyle(L, kDateStyle), timeStyle = toStyle(L, kTimeStyle);
    std::string text = dateStyle == "none" ? "" : checkedDateText(L, politeDatePicture(L, dateStyle), time);
    if (lua_isnumber(L, kHour) || timeStyle == "short") {
        appendTime(text, dateStyle == "short" ? " " : ", ", time, timeStyle);
    }
    if (text.empty()) lua::raise(L, kNoText);
    return lua::results(L, text);
}

int formatDateComponent_L(lua_State* L) {
    const CivilTime time = checkFields(L);
    const Style name = toStyle(L, kSecond + 1);
    const bool abbreviated = lua::toBoolean(L, kSecond + 2).value_or(false);
    if (!name) return lua::results(L, "");
    for (const Component& component : kComponents) {
        if (component.name != name) continue;
        const std::string_view picture = abbreviated ? component.abbreviatedPicture : component.picture;
        return lua::results(L, component.format(picture, time, userDateConventions().names).value_or(""));
    }
    lua::raise(L, kUnknownStyle);
}

int dateFormatString_L(lua_State* L) {
    std::string picture = localeDatePicture(L, toStyle(L, 1));
    const std::string& time = userDateConventions().time;
    if (toStyle(L, 2) != "none" && !time.empty()) picture += ", " + time;
    const std::string_view trimmed = ascii::trim(picture);
    if (trimmed.empty()) lua::raise(L, "dateFormatString returned error");
    return lua::results(L, trimmed);
}

}  // namespace

const luaL_Reg kLocaleDateFunctions[] = {
    {"formatDateTime", lua::entry<formatDateTime_L>},
    {"formatDateComponent", lua::entry<formatDateComponent_L>},
    {"politeDate", lua::entry<politeDate_L>},
    {"dateFormatString", lua::entry<dateFormatString_L>},
    {},
};

}  // namespace qf
