#include "platform/trash.h"

#include "platform/posix/entry_path.h"
#include "platform/posix/glib_handles.h"

namespace qf::platform {

bool moveToTrash(std::string_view path) {
    const SplitPath entry = splitEntryPath(path);
    if (entry.name.empty() || isDotName(entry.name)) return false;
    // GIO resolves ".." by the text alone, which after a link leads somewhere else.
    const auto folder = resolveSystemPath(entry.folder);
    if (!folder) return false;
    const std::string absolute = (*folder == "/" ? "" : *folder) + '/' + entry.name;
    const GlibHandle<GFile> file(g_vfs_get_file_for_path(g_vfs_get_local(), absolute.c_str()));
    return g_file_trash(file.get(), nullptr, nullptr);
}

}  // namespace qf::platform
