#include "core/utils/user_locale.h"

#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/uscript.h>

namespace qf {
namespace {

std::string subtag(int32_t (*read)(const char*, char*, int32_t, UErrorCode*)) {
    char text[ULOC_FULLNAME_CAPACITY];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = read(uloc_getDefault(), text, sizeof text, &status);
    return U_SUCCESS(status) ? std::string(text, static_cast<size_t>(length)) : std::string();
}

/// POSIX names a script by a modifier, as in "sr_RS@latin", which ICU keeps as the variant.
std::string scriptOfModifier() {
    const std::string modifier = subtag(uloc_getVariant);
    const auto script = static_cast<UScriptCode>(u_getPropertyValueEnum(UCHAR_SCRIPT, modifier.c_str()));
    const bool namesOne = script != USCRIPT_INVALID_CODE && script != USCRIPT_COMMON && script != USCRIPT_INHERITED &&
                          script != USCRIPT_UNKNOWN;
    return namesOne ? uscript_getShortName(script) : "";
}

}  // namespace

std::string UserLocale::tag() const {
    return language + (script.empty() ? "" : "-" + script) + (region.empty() ? "" : "-" + region);
}

UserLocale userLocale() {
    UserLocale locale{subtag(uloc_getLanguage), subtag(uloc_getScript), subtag(uloc_getCountry)};
    if (locale.language.empty() || locale.language == "c" || locale.language == "posix") return {"en", "", "US"};
    if (locale.script.empty()) locale.script = scriptOfModifier();
    return locale;
}

}  // namespace qf
