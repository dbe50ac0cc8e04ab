// QFFolderWalkerImp: everything below a folder, one path for each call.

#include <deque>
#include <memory>

#include "core/lua/binding/object.h"
#include "core/utils/modules.h"
#include "platform/folder.h"

namespace qf {
namespace {

using platform::EntryKind;

/// Goes level by level, lists a folder at the moment that it passes it, and forgets what lies behind.
class FolderWalk {
public:
    struct Step {
        std::string path;
        EntryKind kind;
    };

    // The top folder is listed here already, not at the first `next`.
    explicit FolderWalk(std::string top) { list(std::move(top)); }

    // Walks breadth first. If the top holds folder `a` and then `b.txt`, and `a` holds `c.txt`,
    // the steps are `a`, `b.txt`, `a\c.txt`, each with the top's path in front.
    std::optional<Step> next() {
        if (waiting_.empty()) return std::nullopt;
        Listing& listing = waiting_.front();
        const platform::FolderEntry& entry = listing.entries[listing.next++];
        // The step copies what it needs, because `pop_front` below may destroy the listing that
        // `entry` refers to.
        Step step{listing.folder + '\\' + entry.name, entry.kind};
        if (listing.next == listing.entries.size()) waiting_.pop_front();
        if (step.kind == EntryKind::folder) list(step.path);
        return step;
    }

private:
    struct Listing {
        std::string folder;
        std::vector<platform::FolderEntry> entries;
        size_t next = 0;
    };

    void list(std::string folder) {
        auto entries = platform::listFolder(folder);
        // An empty folder is not queued. `next` relies on this, as it reads an entry from the
        // front listing without checking.
        if (!entries.empty()) waiting_.push_back({std::move(folder), std::move(entries)});
    }

    /// Each has an entry left.
    std::deque<Listing> waiting_;
};

struct Walker {
    // A null `walk` counts as the end, so a walker without one gives no more paths instead of
    // failing.
    std::optional<FolderWalk::Step> next() { return walk ? walk->next() : std::nullopt; }

    std::unique_ptr<FolderWalk> walk;
};

constexpr lua::Method kMethods[] = {{"__gc", lua::reset<Walker>}, {"close", lua::reset<Walker>}, {}};
constexpr lua::Class<Walker> kClass({.name = "QFFolderWalkerImp", .methods = kMethods});

int create_L(lua_State* L) {
    const int count = lua_gettop(L);
    if (count != 1 && count != 2) lua::raise(L, "Wrong number of arguments to KSDirectoryEnumerator create_L");
    if (lua::toBoolean(L, 2) != true) lua::raise(L, "hidden file enumerations not yet supported");
    kClass.push(L, std::make_unique<FolderWalk>(std::string(lua::checkPath(L, 1))));
    return 1;
}

// Shares its position with `nextFile`: a path given by one is not given again by the other.
int next_L(lua_State* L) {
    const auto step = kClass.check(L, 1).next();
    return step ? lua::results(L, step->path) : lua::results(L, nullptr);
}

int nextFile_L(lua_State* L) {
    Walker& walker = kClass.check(L, 1);
    // Folders are left out of the results, yet their files still come, since `next` has queued
    // each folder's listing by the time it is skipped here.
    while (const auto step = walker.next()) {
        if (step->kind == EntryKind::file) return lua::results(L, step->path);
    }
    return lua::results(L, nullptr);
}

// `next` and `nextFile` belong to the module and take the walker as their first argument, while
// `close` is a method of the walker.
constexpr luaL_Reg kFunctions[] = {
    {"create", lua::entry<create_L>},
    {"next", lua::entry<next_L>},
    {"nextFile", lua::entry<nextFile_L>},
    {},
};

}  // namespace

int openQFFolderWalkerImp_L(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf
