#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace qf::platform {

/// The absolute path of the file that this code was loaded from.
Result<std::string> ownLibraryPath();

/// The name of the file that holds the library called `name`.
std::string libraryFileName(std::string_view name);

/// Frees what a failed load or symbol lookup has left with this thread.
void forgetLoaderError();

/// A library that stays loaded until the process ends.
class SharedLibrary {
public:
    /// Only an absolute path is accepted, so no search path can put another file in its place.
    static std::optional<SharedLibrary> load(std::string_view path);

    /// The address of a symbol that this very file exports, or NULL. The libraries that it uses do not count.
    void* ownSymbol(const char* name) const;

private:
    explicit SharedLibrary(void* handle) : handle_(handle) {}

    void* handle_;
};

}  // namespace qf::platform
