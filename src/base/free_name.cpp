/*
 * Finds a free name by trying the path itself and then numbered variants, and lets a caller's
 * function claim the name, so that losing a race only moves the search on.
 */
#include "base/free_name.h"

#include "base/path_text.h"

namespace qf {
namespace {

constexpr int kLastNumber = 99998;

std::string numberedVariant(std::string_view path, int number) {
    std::string variant(path);
    if (number == 1) return variant;
    const std::string_view name = lastPathComponent(path);
    const size_t dot = name.rfind('.');
    // The extension counts from the last dot: "a.tar.gz" becomes "a.tar-2.gz", "README" becomes
    // "README-2" and ".profile" becomes "-2.profile".
    const size_t extensionLength = dot == std::string_view::npos ? 0 : name.size() - dot;
    return variant.insert(path.size() - extensionLength, "-" + std::to_string(number));
}

}  // namespace

std::string QFFileUtilsWin_makeUniquePath(std::string_view path) {
    // This creator makes nothing and reports success, so the first name found free is returned
    // without being reserved.
    return claimFreeName(path, [](const std::string&) { return std::error_code(); }).path;
}

ClaimedName claimFreeName(std::string_view path, const std::function<std::error_code(const std::string&)>& create) {
    for (int number = 1; number <= kLastNumber; ++number) {
        std::string candidate = numberedVariant(path, number);
        if (KSPathUtils_pathKind(candidate) != KSPathKind::none) continue;
        const std::error_code error = create(candidate);
        // Only file_exists leads to the next number. Success or any other error ends the search,
        // since another name would not cure, say, a missing folder.
        if (error != std::errc::file_exists) return {std::move(candidate), error};
    }
    return {{}, std::make_error_code(std::errc::file_exists)};
}

}  // namespace qf
