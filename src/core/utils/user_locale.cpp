#include "core/utils/user_locale.h"

#include <unicode/uloc.h>

namespace qf {
namespace {

std::string subtag(int32_t (*read)(const char*, char*, int32_t, UErrorCode*)) {
    char text[ULOC_FULLNAME_CAPACITY];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = read(uloc_getDefault(), text, sizeof text, &status);
    return U_SUCCESS(status) ? std::string(text, static_cast<size_t>(length)) : std::string();
}

}  // namespace

std::string UserLocale::tag() const {
    return language + (script.empty() ? "" : "-" + script) + (region.empty() ? "" : "-" + region);
}

UserLocale userLocale() {
    UserLocale locale{subtag(uloc_getLanguage), subtag(uloc_getScript), subtag(uloc_getCountry)};
    if (locale.language.empty() || locale.language == "c" || locale.language == "posix") return {"en", "", "US"};
    return locale;
}

}  // namespace qf
