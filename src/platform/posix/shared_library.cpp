#include "platform/shared_library.h"

#include <dlfcn.h>
#include <link.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/system_path.h"

namespace qf::platform {
namespace {

Result<std::string> findOwnLibrary() {
    static char landmark;
    Dl_info info;
    if (!dladdr(&landmark, &info) || !info.dli_fname) return std::errc::no_such_file_or_directory;
    char absolute[PATH_MAX];
    if (!realpath(info.dli_fname, absolute)) return std::error_code(errno, std::generic_category());
    return fromSystemPath(absolute);
}

}  // namespace

Result<std::string> ownLibraryPath() {
    // The loader may know the file by a relative path, which holds only until the working folder changes.
    static const auto& path = *new Result<std::string>(findOwnLibrary());
    return path;
}

std::string libraryFileName(std::string_view name) {
    return "lib" + std::string(name) + ".so";
}

void forgetLoaderError() {
    // The record is freed by the call after the one that reads it.
    while (dlerror()) {
    }
}

std::optional<SharedLibrary> SharedLibrary::load(std::string_view path) {
    const std::string file = toSystemPath(path);
    if (!file.starts_with('/')) return std::nullopt;
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle) return SharedLibrary(handle);
    forgetLoaderError();
    return std::nullopt;
}

void* SharedLibrary::ownSymbol(const char* name) const {
    void* symbol = dlsym(handle_, name);
    Dl_info info;
    void* definingFile = nullptr;
    void* thisFile = nullptr;
    if (!symbol || !dladdr1(symbol, &info, &definingFile, RTLD_DL_LINKMAP)) return nullptr;
    return dlinfo(handle_, RTLD_DI_LINKMAP, &thisFile) == 0 && thisFile == definingFile ? symbol : nullptr;
}

}  // namespace qf::platform
