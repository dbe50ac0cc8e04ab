/*
 * Moves, copies and saves files and reports failures as values instead of raising them. The movers
 * and copiers first refuse a source that is missing or a folder, then let the platform act, and
 * `outcomeOf` turns the error code into a `FileOutcome`. For unique names, `claimFreeName` gets a
 * function that tries one name and must not overwrite, so the attempt itself decides whether a
 * name is free. The savers share `saveData`, which goes through `saveBytes`.
 */
#include "core/utils/file_workers.h"

#include <optional>

#include "base/path_text.h"
#include "platform/file_transfer.h"

namespace qf {
namespace {

using platform::IfExists;

constexpr const char* kMissingSourceOfCopy = "Source doesn't exist: ";
constexpr const char* kMissingSourceOfMove = "Unable to move file. Source doesn't exist: ";

FileOutcome failure(std::string text) {
    return {false, std::move(text)};
}

// An empty result means that the work may go on; otherwise the caller returns the refusal as its
// own outcome.
std::optional<FileOutcome> refuseUnlessFile(const std::string& source, const char* whenMissing) {
    const KSPathKind kind = KSPathUtils_pathKind(source);
    if (kind == KSPathKind::none) return failure(whenMissing + source);
    if (kind == KSPathKind::folder) return failure("Source " + source + " is a folder");
    return std::nullopt;
}

// On failure the path is dropped and the text holds just the number of the code, such as "Error:
// 5".
FileOutcome outcomeOf(std::string path, std::error_code error) {
    return error ? failure("Error: " + std::to_string(error.value())) : FileOutcome{true, std::move(path)};
}

// An empty path means that no free name was found. It is tested first, so that case has its own
// text whatever the error code says.
FileOutcome outcomeOf(ClaimedName claimed) {
    return claimed.path.empty() ? failure(kNoUniquePath) : outcomeOf(std::move(claimed.path), claimed.error);
}

// Null data and an empty path are refused before the disk is touched. A failure names the path
// that was asked for, a success the one that was written.
FileOutcome saveData(const Data* data, const std::string& path, Naming naming) {
    if (!data) return failure("No data to save");
    if (path.empty()) return failure("Invalid Destination path to save the file");
    ClaimedName saved = saveBytes(data->bytes(), path, naming);
    return saved.error ? failure(cannotSaveText(path, saved.error)) : FileOutcome{true, std::move(saved.path)};
}

}  // namespace

FileOutcome QFFileUtilsWin_moveFile(const std::string& source, const std::string& destination) {
    if (auto refusal = refuseUnlessFile(source, kMissingSourceOfMove)) return std::move(*refusal);
    const std::error_code error = platform::moveExclusive(source, destination);
    // The destination is looked at only after the move has failed. Asking beforehand would leave a
    // gap in which another program could create the file.
    if (error && KSPathUtils_pathKind(destination) != KSPathKind::none) return failure("File exists at destination");
    return outcomeOf(destination, error);
}

FileOutcome QFFileUtilsWin_moveToUniquelyNamedFile(const std::string& source, const std::string& destination) {
    if (auto refusal = refuseUnlessFile(source, kMissingSourceOfMove)) return std::move(*refusal);
    return outcomeOf(
        claimFreeName(destination, [&](const std::string& name) { return platform::moveExclusive(source, name); }));
}

FileOutcome QFFileUtilsWin_copyToUniquelyNamedFile(const std::string& source, const std::string& destination,
                                                   bool hardLink) {
    // Refused before the source is looked at, so this text comes even when the source is missing.
    if (hardLink) return failure("Hard link is not implemented on Windows yet.");
    if (auto refusal = refuseUnlessFile(source, kMissingSourceOfCopy)) return std::move(*refusal);
    return outcomeOf(claimFreeName(
        destination, [&](const std::string& name) { return platform::copyFile(source, name, IfExists::fail); }));
}

FileOutcome QFFileUtilsWin_saveToFile(const Data* data, const std::string& path) {
    return saveData(data, path, Naming::asGiven);
}

FileOutcome QFFileUtilsWin_saveToUniquelyNamedFile(const Data* data, const std::string& path) {
    return saveData(data, path, Naming::firstFree);
}

ClaimedName saveBytes(Bytes bytes, std::string_view path, Naming naming) {
    if (naming == Naming::asGiven) return {std::string(path), platform::saveFile(path, bytes)};
    // `IfExists::fail` keeps a file that appears under the tried name in the meantime from being
    // overwritten.
    return claimFreeName(path,
                         [&](const std::string& name) { return platform::saveFile(name, bytes, IfExists::fail); });
}

std::string cannotSaveText(std::string_view path, std::error_code error) {
    return "Cannot save file at path " + std::string(path) + " because " + error.message();
}

}  // namespace qf
