// The files of the registered namespaces, and the Lua chunks that they carry.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <hx/lua_support.h>
#include "base/ascii.h"
#include "base/path_text.h"
#include "platform/shared_library.h"
#include "quendal/packages.h"

namespace qf {
namespace {

// Given with nil on the stack when the name is null or unknown. A load that ends with this same
// status is reported in the same way.
constexpr int kNoSuchChunk = 2;

using ResourceMap = std::map<std::string, const QFLuaResource*, std::less<>>;

// Lowers the case of a resource name, except for a character that follows `$`; the `$` itself is
// dropped. So `My$View.LUA` becomes `myView.lua`. Lookups do not convert their name, so they must
// use the converted form.
std::string chunkName(std::string_view resourceName) {
    std::string name;
    bool keepCase = false;
    for (const char c : resourceName) {
        if (c != '$') name += keepCase ? c : ascii::toLower(c);
        keepCase = c == '$';
    }
    return name;
}

void addChunksOfFile(const std::string& path, ResourceMap& chunks) {
    const auto library = platform::SharedLibrary::load(path);
    void* symbol = library ? library->ownSymbol("QFLuaPackage_resourceTable") : nullptr;
    if (!symbol) return;
    const auto table = reinterpret_cast<decltype(&QFLuaPackage_resourceTable)>(symbol);
    for (const QFLuaResource* resource = table(); resource->name; ++resource) {
        // Assigns rather than inserts: when two files carry the same chunk name, the one
        // registered later wins.
        chunks[chunkName(resource->name)] = resource;
    }
}

// Looks beside this library. If that is `/opt/app/libqf.so`, the name `extra.so` gives
// `/opt/app/extra.so`, while a name without a dot is first turned into the platform's library file
// name. The result is empty when the library's own path is unknown.
std::string namespaceFile(std::string_view name) {
    const std::string library = platform::ownLibraryPath().valueOr({});
    if (name == "main" || library.empty()) return library;
    const std::string file = name.find('.') == name.npos ? platform::libraryFileName(name) : std::string(name);
    return library.substr(0, library.size() - lastPathComponent(library).size()) + file;
}

class QFLuaPackageRegistry {
public:
    // Never destroyed, so code that runs while the process exits can still use it.
    static QFLuaPackageRegistry& shared() {
        static auto& registry = *new QFLuaPackageRegistry;
        return registry;
    }

    void addFile(std::string path) {
        const std::lock_guard lock(mutex_);
        files_.push_back(std::move(path));
        // Makes the next lookup build a new map; whoever holds the old one keeps it intact.
        chunks_.reset();
    }

    /// The map is never changed once built, so its holder needs no lock.
    std::shared_ptr<const ResourceMap> chunks() {
        std::unique_lock lock(mutex_);
        if (chunks_) return chunks_;
        // Copied because `files_` can grow while the lock is released. The mutex is not recursive,
        // so a registration from an initializer on this thread must not find it held.
        const std::vector<std::string> files = files_;

        // Loading a file runs its initializers, which may register a namespace in their turn.
        lock.unlock();
        const auto built = std::make_shared<ResourceMap>();
        for (const std::string& file : files) addChunksOfFile(file, *built);
        lock.lock();

        // Files are only ever appended, so an equal count means an equal list. If two were copied
        // and there are now three, this map goes to the caller but is not kept, and the next call
        // builds again.
        if (files.size() == files_.size()) chunks_ = built;
        return built;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> files_;
    std::shared_ptr<const ResourceMap> chunks_;
};

const QFLuaResource* findChunk(std::string_view name) {
    const auto chunks = QFLuaPackageRegistry::shared().chunks();
    const auto found = chunks->find(name);
    return found == chunks->end() ? nullptr : found->second;
}

}  // namespace
}  // namespace qf

void QFLuaPackage_registerNamespace(const char* name) {
    if (name) qf::QFLuaPackageRegistry::shared().addFile(qf::namespaceFile(name));
}

void ksl_addPackageNamed(const char* name) {
    QFLuaPackage_registerNamespace(name);
}

int QFLuaPackage_loadLuaAsResource(lua_State* L, const char* name) {
    if (const QFLuaResource* chunk = name ? qf::findChunk(name) : nullptr) {
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        const int status = HxLua_loadChunkFromBuffer(L, chunk->bytes, chunk->size, name);
        if (status != qf::kNoSuchChunk) return status;
    }
    lua_pushnil(L);
    return qf::kNoSuchChunk;
}

// Visits the converted names in sorted order. The map is held for the whole walk, so a callback
// may register a namespace without disturbing it; the new names show up only in a later walk.
void QFLuaPackage_iterateLuaResources(void (*callback)(const char* name, void* context), void* context) {
    if (!callback) return;
    const auto chunks = qf::QFLuaPackageRegistry::shared().chunks();
    for (const auto& [name, resource] : *chunks) callback(name.c_str(), context);
}
