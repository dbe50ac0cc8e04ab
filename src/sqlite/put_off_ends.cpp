#include "sqlite/put_off_ends.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "sqlite/cache_waits.h"

namespace qf::sqlite {
namespace {

/// One end, of a statement or of a connection.
struct PutOffEnd {
    StatementHandle statement;
    ConnectionHandle connection;
    std::string handedOverFile;
    bool closesConnection = false;
    /// Whose turn it is to carry it out, but at the process's exit.
    std::thread::id thread = std::this_thread::get_id();
};

/// Those of every thread, for the exit to find.
struct PutOff {
    std::mutex mutex;
    std::vector<PutOffEnd> ends;
};

PutOff& putOff() {
    static auto* const putOff = new PutOff;  // threads outlive main
    return *putOff;
}

/// Carries the end out, but not when it would wait for a cache that cannot be let go; gives whether it did.
bool tryToEnd(PutOffEnd& end) {
    if (end.connection) {
        const CacheUse use(nullptr, end.connection.get());
        if (use.refused()) return false;
        end.connection.reset();
        return true;
    }
    sqlite3_stmt* statement = end.statement.get();
    // Not the connection, which the thread that has it now may be using: its main file stands for it.
    const CacheUse use = !end.handedOverFile.empty() ? CacheUse(nullptr, std::vector{end.handedOverFile})
                         : sqlite3_stmt_busy(statement) || end.closesConnection
                             ? CacheUse(nullptr, sqlite3_db_handle(statement))
                             : CacheUse(nullptr, nullptr);
    if (use.refused()) return false;
    // From a callback, which may hold one of the files that closing the connection takes.
    std::optional<CacheUse> closing;
    if (callbackDepth && !end.handedOverFile.empty()) closing.emplace(nullptr, filesClosedByLastEnd(statement));
    if (closing && closing->refused()) return false;
    end.statement.reset();
    return true;
}

void putOffEnd(PutOffEnd end) {
    const bool mine = end.thread == std::this_thread::get_id();
    const std::lock_guard lock(putOff().mutex);
    putOff().ends.push_back(std::move(end));
    if (mine) ++putOffEndCount;
}

void end(PutOffEnd end) {
    if (tryToEnd(end)) return;
    // By the time it is carried out, its database may be closed, and the connection close with it.
    end.closesConnection = true;
    putOffEnd(std::move(end));
}

/// Takes out those for which `take` holds.
template <class Take>
std::vector<PutOffEnd> takeOut(Take take) {
    PutOff& all = putOff();
    const std::lock_guard lock(all.mutex);
    const auto kept =
        std::stable_partition(all.ends.begin(), all.ends.end(), [&](const PutOffEnd& end) { return !take(end); });
    std::vector<PutOffEnd> taken(std::make_move_iterator(kept), std::make_move_iterator(all.ends.end()));
    all.ends.erase(kept, all.ends.end());
    return taken;
}

/// Whether this thread is carrying ends out, whose own calls must not start on the rest.
constinit thread_local bool carrying = false;

void carryOut(std::vector<PutOffEnd> ends) {
    carrying = true;
    for (PutOffEnd& each : ends) end(std::move(each));
    carrying = false;
}

}  // namespace

constinit thread_local int putOffEndCount = 0;

void carryOutPutOffEnds() noexcept {
    if (carrying) return;
    const std::thread::id self = std::this_thread::get_id();
    std::vector<PutOffEnd> mine = takeOut([&](const PutOffEnd& end) { return end.thread == self; });
    putOffEndCount = 0;
    carryOut(std::move(mine));
}

void carryOutAllPutOffEnds() noexcept {
    if (carrying) return;
    // A thread that ended the process from a callback holds its caches to the end; so may those that it waits for.
    carryOut(takeOut([](const PutOffEnd& end) {
        if (end.connection) return !isHeldByACallback(end.connection.get());
        if (!end.handedOverFile.empty()) return !isHeldByACallback(nullptr, {end.handedOverFile});
        return !isHeldByACallback(sqlite3_db_handle(end.statement.get()));
    }));
    PutOff& all = putOff();
    const std::lock_guard lock(all.mutex);
    putOffEndCount = static_cast<int>(std::count_if(all.ends.begin(), all.ends.end(), [](const PutOffEnd& end) {
        return end.thread == std::this_thread::get_id();
    }));
}

void endStatement(StatementHandle statement, std::string handedOverFile, bool closesConnection) noexcept {
    end({.statement = std::move(statement),
         .handedOverFile = std::move(handedOverFile),
         .closesConnection = closesConnection});
}

void endConnection(ConnectionHandle connection) noexcept {
    end({.connection = std::move(connection)});
}

}  // namespace qf::sqlite
