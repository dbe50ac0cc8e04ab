#pragma once

#include <deque>
#include <map>
#include <mutex>

#include "platform/wait.h"
#include "rtmfp/glue/message_record.h"

namespace qf::rtmfp {

/// Carries records from Lua's threads to the run loop. Messages that their flow cannot take yet are parked here too, so
/// that Lua can still take them back. Safe on any thread.
class QFRtmfpNotifyPipe {
public:
    explicit QFRtmfpNotifyPipe(platform::WakeUp wakeUp) : wakeUp_(std::move(wakeUp)) {}

    /// Readable when records may be waiting.
    int descriptor() const { return wakeUp_.descriptor(); }
    void wake() const { wakeUp_.signal(); }
    void clearWake() const { wakeUp_.clear(); }

    /// A closed pipe turns the record away.
    void post(RecordRef record);
    /// Drops the first message of that GUID that is not written yet, without an answer, and leaves the rest of the
    /// cancellation to the run loop.
    void cancel(std::string_view requestGuid);
    /// Turns away all that is still here, and all that comes later.
    void close();
    bool isClosed() const;

    // For the run loop.

    RecordRef popFront();
    bool isEmpty() const;

    void park(RecordRef message);
    bool hasParked(const std::string& flowGuid) const;
    /// The oldest of that flow, or none.
    RecordRef takeParked(const std::string& flowGuid);
    void removeFirstParked(std::string_view requestGuid);

private:
    using Records = std::deque<RecordRef>;

    bool removeFirstParkedLocked(std::string_view requestGuid);

    const platform::WakeUp wakeUp_;
    mutable std::mutex mutex_;
    Records queue_;
    /// By flow GUID; holds no empty list.
    std::map<std::string, Records> parked_;
    uint64_t postedCount_ = 0;
    bool closed_ = false;
};

}  // namespace qf::rtmfp
