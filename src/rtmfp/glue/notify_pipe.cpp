/*
 * Keeps records in two places under one mutex: a queue that the run loop empties from the front,
 * and lists of parked messages by flow GUID. A cancellation searches both and then travels through
 * the queue itself. Posting and closing meet at `closed_`, and records are turned away only after
 * the mutex is released.
 */
#include "rtmfp/glue/notify_pipe.h"

#include <algorithm>

namespace qf::rtmfp {
namespace {

// The type is checked because a cancel record carries a request GUID too, and must not be taken
// for the message.
auto findMessage(std::deque<RecordRef>& records, std::string_view requestGuid) {
    return std::find_if(records.begin(), records.end(), [=](const RecordRef& record) {
        return record->isMessage() && record->requestGuid == requestGuid;
    });
}

// The caller makes sure that the list is not empty.
RecordRef takeFront(std::deque<RecordRef>& records) {
    RecordRef record = std::move(records.front());
    records.pop_front();
    return record;
}

}  // namespace

void QFRtmfpNotifyPipe::post(RecordRef record) {
    std::unique_lock lock(mutex_);
    // Checked under the lock, so a record is either queued before `close` empties the queue or
    // turned away here.
    if (closed_) {
        lock.unlock();
        return record->turnAway();
    }
    record->serial = ++postedCount_;
    // The run loop wakes itself for as long as it leaves records behind.
    const bool mustWake = queue_.empty();
    queue_.push_back(std::move(record));
    lock.unlock();
    if (mustWake) wake();
}

void QFRtmfpNotifyPipe::cancel(std::string_view requestGuid) {
    auto rest = makeRef<QFRtmfpMessageRecord>(RecordType::cancel);
    rest->requestGuid = requestGuid;

    const std::lock_guard lock(mutex_);
    if (closed_) return;
    // Parked messages have already left the queue, so they are tried before the queued ones; at
    // most one message is removed.
    rest->removedQueued = removeFirstParkedLocked(requestGuid);
    if (const auto queued = findMessage(queue_, requestGuid); !rest->removedQueued && queued != queue_.end()) {
        queue_.erase(queued);
        rest->removedQueued = true;
    }
    // In front, where it cannot hit a message that is written after this call.
    queue_.push_front(std::move(rest));
    wake();
}

void QFRtmfpNotifyPipe::close() {
    std::unique_lock lock(mutex_);
    closed_ = true;
    // Emptied under the lock, so a second call finds nothing to answer twice.
    const auto parked = std::exchange(parked_, {});
    const Records queued = std::exchange(queue_, {});
    lock.unlock();

    for (const auto& [flowGuid, records] : parked) {
        for (const RecordRef& record : records) record->turnAway();
    }
    for (const RecordRef& record : queued) record->turnAway();
}

bool QFRtmfpNotifyPipe::isClosed() const {
    const std::lock_guard lock(mutex_);
    return closed_;
}

RecordRef QFRtmfpNotifyPipe::popFront() {
    const std::lock_guard lock(mutex_);
    return queue_.empty() ? nullptr : takeFront(queue_);
}

bool QFRtmfpNotifyPipe::isEmpty() const {
    const std::lock_guard lock(mutex_);
    return queue_.empty();
}

void QFRtmfpNotifyPipe::park(RecordRef message) {
    const std::lock_guard lock(mutex_);
    Records& records = parked_[message->flowGuid];
    records.push_back(std::move(message));
}

bool QFRtmfpNotifyPipe::hasParked(const std::string& flowGuid) const {
    const std::lock_guard lock(mutex_);
    return parked_.contains(flowGuid);
}

RecordRef QFRtmfpNotifyPipe::takeParked(const std::string& flowGuid) {
    const std::lock_guard lock(mutex_);
    const auto entry = parked_.find(flowGuid);
    if (entry == parked_.end()) return nullptr;
    RecordRef message = takeFront(entry->second);
    // The empty list must go, since `hasParked` asks only whether the key exists.
    if (entry->second.empty()) parked_.erase(entry);
    return message;
}

void QFRtmfpNotifyPipe::removeFirstParked(std::string_view requestGuid) {
    const std::lock_guard lock(mutex_);
    removeFirstParkedLocked(requestGuid);
}

// Needs `mutex_` held. A flow's first match is its earliest parked, and serials decide between
// flows: of matches with serials 7 and 4, the one with 4 goes.
bool QFRtmfpNotifyPipe::removeFirstParkedLocked(std::string_view requestGuid) {
    RecordRef first;
    for (auto& [flowGuid, records] : parked_) {
        const auto match = findMessage(records, requestGuid);
        if (match != records.end() && (!first || (*match)->serial < first->serial)) first = *match;
    }
    if (!first) return false;

    Records& records = parked_[first->flowGuid];
    records.erase(findMessage(records, requestGuid));
    // `first` still holds the record, so its flow GUID outlives the erased entry.
    if (records.empty()) parked_.erase(first->flowGuid);
    return true;
}

}  // namespace qf::rtmfp
