// Reading and writing files. Paths are the library's path texts (see system_path.h).

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/descriptor.h"
#include "platform/result.h"

namespace qf::platform {

/// Reads a regular file from its start.
class FileReader {
public:
    /// Refuses folders, pipes and devices, so that reading never waits for ever.
    static Result<FileReader> open(std::string_view path);

    /// Fills the front of `buffer` and says with how many bytes; none at the end of the file.
    Result<size_t> read(std::span<uint8_t> buffer);

    /// Fills all of `buffer` from that place in the file, or fails. Leaves the position of `read` alone.
    std::error_code readAt(uint64_t offset, std::span<uint8_t> buffer) const;

    /// Keeps the library's replacing writers off the file, until it is closed and every mapping of it is gone.
    /// Fails while the file is being written.
    std::error_code keepWritersOut();

    Result<uint64_t> size() const;
    const Descriptor& descriptor() const { return file_; }

private:
    explicit FileReader(Descriptor file) : file_(std::move(file)) {}

    Descriptor file_;
};

/// What a writer does about a file that is already there.
enum class IfExists { fail, replace };

/// Writes a whole file. A file that the writer created is removed again unless `finish` succeeds.
class FileWriter {
public:
    /// A file is not replaced, and keeps its contents, while it is mapped or being written, or when the volume has no
    /// room for `expectedSize` bytes.
    static Result<FileWriter> open(std::string_view path, IfExists ifExists, uint64_t expectedSize = 0);

    FileWriter(FileWriter&& other) noexcept;
    ~FileWriter();

    /// Writes all of the bytes, or fails.
    std::error_code write(std::span<const uint8_t> bytes);
    std::error_code write(std::string_view text);

    /// Closes the file, and reports a failure that the system had delayed.
    std::error_code finish();

    const Descriptor& descriptor() const { return file_; }

private:
    FileWriter(Descriptor file, std::string unfinishedPath);

    Descriptor file_;
    std::string unfinishedPath_;
};

/// All the bytes of a regular file.
Result<std::string> readFile(std::string_view path);

/// Writes a file in one go, by the rules of `FileWriter`.
std::error_code saveFile(std::string_view path, std::span<const uint8_t> bytes, IfExists ifExists = IfExists::replace);
std::error_code saveFile(std::string_view path, std::string_view text, IfExists ifExists = IfExists::replace);

/// Adds `text` to the end of a file, which is created when missing. Concurrent callers do not overwrite each other.
std::error_code appendToFile(std::string_view path, std::string_view text);

}  // namespace qf::platform
