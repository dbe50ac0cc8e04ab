#pragma once

#include <string>

namespace qf {

struct UserLocale {
    /// As in "en-US" or "zh-Hans-CN".
    std::string tag() const;

    std::string language;
    /// This and the next may be empty.
    std::string script;
    std::string region;
};

/// From LC_ALL, LC_MESSAGES or LANG, installed or not. The locales C and POSIX read as "en-US".
UserLocale userLocale();

}  // namespace qf
