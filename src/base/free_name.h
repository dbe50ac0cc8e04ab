// The free-name rule: "a.jpg" if nothing is there, else the first of "a-2.jpg", "a-3.jpg", ... that is free.

#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace qf {

/// The name that is free at this moment, or an empty text when every number is taken.
std::string QFFileUtilsWin_makeUniquePath(std::string_view path);

struct ClaimedName {
    /// The last name that was tried. Empty when every number is taken.
    std::string path;
    std::error_code error;
};

/// Calls `create` with the first free name. It must refuse with `file_exists` when somebody else has been quicker, and
/// is then called again with the next.
ClaimedName claimFreeName(std::string_view path, const std::function<std::error_code(const std::string&)>& create);

}  // namespace qf
