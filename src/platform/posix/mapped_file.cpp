/*
 * Maps a whole file read-only into memory for the life of the object.
 */
#include "platform/mapped_file.h"

#include <sys/mman.h>

#include "platform/file.h"
#include "platform/posix/system_call.h"

namespace qf::platform {

Result<MappedFile> MappedFile::open(std::string_view path) {
    auto file = FileReader::open(path);
    if (!file) return file.error();
    if (const auto error = file->keepWritersOut()) return error;
    const auto size = file->size();
    if (!size) return size.error();
    // mmap() refuses a length of zero, so an empty file gets an empty span and the destructor
    // skips munmap().
    if (*size == 0) return MappedFile({});

    const void* address = mmap(nullptr, *size, PROT_READ, MAP_PRIVATE, file->descriptor().get(), 0);
    if (address == MAP_FAILED) return lastError();
    // The mapping stays valid after its descriptor is closed.
    return MappedFile({static_cast<const uint8_t*>(address), *size});
}

MappedFile::~MappedFile() {
    if (!bytes_.empty()) munmap(const_cast<uint8_t*>(bytes_.data()), bytes_.size());
}

}  // namespace qf::platform
