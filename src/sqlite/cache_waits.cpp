#include "sqlite/cache_waits.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <span>
#include <string_view>

#include "sqlite/database.h"

namespace qf::sqlite {
namespace {

using Files = std::vector<std::string>;

/// Room for the files of most calls: a main file and an attached one or two, or both sides of a backup.
constexpr size_t kUsualFileCount = 4;

/// What one thread holds and waits for. Its own thread changes it, and others read it, under the registry's lock; only
/// the holds that the others do not see yet are changed without it.
///
/// The others learn of the holds of the thread's callbacks only when one of them makes a call that may wait. Until
/// then the thread waits for nothing, so nothing that waits for one of those holds can wait for ever; and a callback's
/// call tells of them in the same breath as it looks at the others, so that of two threads that would wait for each
/// other the second sees the first.
struct Thread {
    struct Hold {
        sqlite3* connection = nullptr;
        Files files;
    };

    /// The first `holdCount` are those of the callbacks running on the thread, the innermost last, of which the first
    /// `toldCount` are known to the others. The rest are kept for the next ones, whose names then take no memory anew.
    std::vector<Hold> holdStore;
    size_t holdCount = 0;
    size_t toldCount = 0;
    /// The call in which the thread may wait now, if any.
    const CacheUse* call = nullptr;
    bool listed = false;

    /// Those that the others know of.
    std::span<const Hold> toldHolds() const { return {holdStore.data(), toldCount}; }

    bool holdsConnection(const sqlite3* connection) const {
        return std::any_of(holdStore.begin(), holdStore.begin() + static_cast<std::ptrdiff_t>(holdCount),
                           [&](const Hold& hold) { return hold.connection == connection; });
    }
};

struct Registry {
    std::mutex mutex;
    std::condition_variable changed;
    /// Those that hold or wait for something.
    std::vector<Thread*> threads;
    /// How many of them hold something.
    int holding = 0;
    int waiting = 0;

    void update(Thread& thread) {
        const bool busy = thread.call || thread.toldCount;
        if (busy && !thread.listed) threads.push_back(&thread);
        if (!busy && thread.listed) threads.erase(std::find(threads.begin(), threads.end(), &thread));
        thread.listed = busy;
        if (waiting) changed.notify_all();
    }
};

Registry& registry() {
    static auto* const registry = new Registry;  // threads outlive main
    return *registry;
}

Thread& thisThread() {
    [[gnu::tls_model("initial-exec")]] static thread_local Thread thread;
    return thread;
}

void addFilesOf(sqlite3* connection, Files& files) {
    anyFile(connection, [&](const char* file) {
        files.emplace_back(file);
        return false;
    });
}

/// The same in place of `files`, whose texts keep their memory.
void setFilesOf(sqlite3* connection, Files& files) {
    size_t count = 0;
    anyFile(connection, [&](const char* file) {
        if (count < files.size()) {
            files[count].assign(file);
        } else {
            files.emplace_back(file);
        }
        ++count;
        return false;
    });
    files.resize(count);
}

bool meet(const Files& files, const std::vector<std::string_view>& others) {
    return std::any_of(files.begin(), files.end(), [&](const std::string& file) {
        return std::find(others.begin(), others.end(), file) != others.end();
    });
}

/// The files whose caches cannot be let go before the callbacks of `self`, or those of every other thread, return:
/// the ones they hold, and those of every call that waits for one of these, with its thread's holds, and so on.
std::vector<std::string_view> heldUntilReturn(const std::vector<Thread*>& threads, const Thread& self, bool ofSelf) {
    std::vector<std::string_view> bound;
    const auto addHolds = [&](const Thread& thread) {
        for (const Thread::Hold& hold : thread.toldHolds()) {
            bound.insert(bound.end(), hold.files.begin(), hold.files.end());
        }
    };
    if (ofSelf) addHolds(self);
    std::vector<bool> added(threads.size(), false);
    for (size_t index = 0; index < threads.size(); ++index) {
        added[index] = threads[index] == &self || !threads[index]->call;
        if (!ofSelf && threads[index] != &self) addHolds(*threads[index]);
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t index = 0; index < threads.size(); ++index) {
            const Thread& thread = *threads[index];
            if (added[index] || !meet(thread.call->files(), bound)) continue;
            added[index] = grew = true;
            bound.insert(bound.end(), thread.call->files().begin(), thread.call->files().end());
            if (ofSelf) addHolds(thread);
        }
    }
    return bound;
}

}  // namespace

constinit thread_local int callbackDepth = 0;

// SQLite opens one file of a shared cache at a time, and waits for the file's cache while it has the turn: a call that
// opens a file waits for this turn, and holds it, as though it were a file. No file has this full name.
const std::string kTurnToOpen = "(the turn to open a file)";

std::string fullName(const std::string& systemPath) {
    if (systemPath.empty() || systemPath == ":memory:") return {};
    sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    std::string file(system->mxPathname + 1, '\0');
    const int code = system->xFullPathname(system, systemPath.c_str(), static_cast<int>(file.size()), file.data());
    // Else the open fails by itself.
    if ((code & 0xff) != SQLITE_OK) return {};
    file.resize(std::strlen(file.c_str()));
    return file;
}

std::vector<std::string> filesClosedByLastEnd(sqlite3_stmt* statement) {
    sqlite3* connection = sqlite3_db_handle(statement);
    Files files;
    const auto lock = lockConnection(connection);
    if (sqlite3_next_stmt(connection, nullptr) == statement && !sqlite3_next_stmt(connection, statement)) {
        addFilesOf(connection, files);
    }
    return files;
}

bool isHeldByACallback(sqlite3* connection, std::vector<std::string> files) {
    if (connection) addFilesOf(connection, files);
    Registry& registry = sqlite::registry();
    const Thread& self = thisThread();
    const std::lock_guard lock(registry.mutex);
    return meet(files, heldUntilReturn(registry.threads, self, false)) ||
           meet(files, heldUntilReturn(registry.threads, self, true));
}

CallbackCaches::CallbackCaches(sqlite3* connection) {
    Thread& self = thisThread();
    if (self.holdCount == self.holdStore.size()) {
        // The others read the holds in place.
        const std::lock_guard lock(registry().mutex);
        self.holdStore.emplace_back();
    }
    self.holdStore[self.holdCount++].connection = connection;
    ++callbackDepth;
}

CallbackCaches::~CallbackCaches() {
    Thread& self = thisThread();
    --self.holdCount;
    --callbackDepth;
    if (self.toldCount <= self.holdCount) return;
    Registry& registry = sqlite::registry();
    const std::lock_guard lock(registry.mutex);
    self.toldCount = self.holdCount;
    if (!self.toldCount) --registry.holding;
    registry.update(self);
}

void CacheUse::enter(lua_State* L, sqlite3* connection, sqlite3* other, std::span<const std::string> attaching) {
    const bool fromCallback = callbackDepth > 0;
    const Thread& self = thisThread();
    files_.reserve(kUsualFileCount);
    for (sqlite3* each : {connection, other}) {
        // A callback's own connection holds its caches already.
        if (each && !(fromCallback && self.holdsConnection(each))) addFilesOf(each, files_);
    }
    files_.insert(files_.end(), attaching.begin(), attaching.end());
    if (!attaching.empty()) files_.push_back(kTurnToOpen);
    // The files of one connection differ.
    if (other || !attaching.empty()) {
        std::sort(files_.begin(), files_.end());
        files_.erase(std::unique(files_.begin(), files_.end()), files_.end());
    }
    if (files_.size() > (fromCallback ? 0 : 1)) wait(L);
}

CacheUse::CacheUse(lua_State* L, const std::string& systemPath) {
    std::string file = fullName(systemPath);
    if (file.empty()) return;
    if (putOffEndCount) carryOutPutOffEnds();
    files_ = {kTurnToOpen, std::move(file)};
    wait(L);
}

CacheUse::CacheUse(lua_State* L, std::vector<std::string> files) : files_(std::move(files)) {
    if (putOffEndCount) carryOutPutOffEnds();
    if (files_.size() > (callbackDepth ? 0 : 1)) wait(L);
}

void CacheUse::wait(lua_State* L) {
    Registry& registry = sqlite::registry();
    Thread& self = thisThread();
    // The connections' files are as they were when SQLite called back.
    for (size_t index = self.toldCount; index < self.holdCount; ++index) {
        Thread::Hold& hold = self.holdStore[index];
        setFilesOf(hold.connection, hold.files);
    }
    std::unique_lock lock(registry.mutex);
    if (self.holdCount > self.toldCount) {
        if (!self.toldCount) ++registry.holding;
        self.toldCount = self.holdCount;
        // Also when the call is refused: the holds stay told until their callbacks return.
        registry.update(self);
    }
    if (self.holdCount) {
        if (meet(files_, heldUntilReturn(registry.threads, self, true))) {
            lock.unlock();
            refused_ = true;
            if (!L) return;
            HxLua_throwProgramError(L, kInUseByCallback);
        }
    } else {
        // A callback that waits for a cache held here would never learn of it.
        while (registry.holding && meet(files_, heldUntilReturn(registry.threads, self, false))) {
            ++registry.waiting;
            registry.changed.wait(lock);
            --registry.waiting;
        }
    }
    outer_ = self.call;
    self.call = this;
    entered_ = true;
    registry.update(self);
}

void CacheUse::leave() {
    Thread& self = thisThread();
    const std::lock_guard lock(registry().mutex);
    self.call = outer_;
    registry().update(self);
}

}  // namespace qf::sqlite
