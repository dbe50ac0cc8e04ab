/*
 * Follows written messages in two tables by request GUID. `add` enters every message with its
 * receipt, and a request also as pending. Delivery settles only the receipt, while a reply takes
 * only the pending request; a failed write settles both.
 */
#include "rtmfp/glue/open_messages.h"

namespace qf::rtmfp {
namespace {

QFRtmfpMessageRecord& recordOf(const WriteReceipt& receipt) {
    return static_cast<QFRtmfpMessageRecord&>(*receipt.userObject());
}

// Entries that share a GUID are told apart by pointer. Nothing happens when the entry is gone, as
// with a request that was already taken for its reply.
void eraseEntry(auto& byGuid, const std::string& requestGuid, const auto* value) {
    const auto [first, beyond] = byGuid.equal_range(requestGuid);
    const auto entry = std::find_if(first, beyond, [=](const auto& candidate) { return candidate.second == value; });
    if (entry != beyond) byGuid.erase(entry);
}

}  // namespace

OpenMessages::~OpenMessages() {
    for (const auto& [requestGuid, request] : pendingRequests_) request->fail(kInstanceEnded);
}

void OpenMessages::add(RecordRef message, Ref<WriteReceipt> receipt) {
    receipt->setUserObject(message);
    receipt->setReportResult();
    receipts_.emplace(message->requestGuid, std::move(receipt));
    if (message->type == RecordType::request) pendingRequests_.emplace(message->requestGuid, message);
}

void OpenMessages::onWriteResult(WriteReceipt& receipt, bool delivered) {
    QFRtmfpMessageRecord& message = recordOf(receipt);
    if (!delivered) {
        fail(message, kAbandoned);
    } else if (message.type == RecordType::send) {
        // A delivered request gets no answer here, but stays in `pendingRequests_` for its reply.
        message.complete();
    }
    eraseEntry(receipts_, message.requestGuid, &receipt);
}

void OpenMessages::abandon(const std::string& requestGuid) {
    const auto [first, beyond] = receipts_.equal_range(requestGuid);
    // Equal keys keep their order of insertion, so this finds the oldest that is still
    // undelivered.
    const auto entry = std::find_if(first, beyond, [](const auto& candidate) { return candidate.second->isPending(); });
    if (entry != beyond) entry->second->abandon();
}

RecordRef OpenMessages::takePendingRequest(std::string_view requestGuid) {
    const auto [first, beyond] = pendingRequests_.equal_range(requestGuid);
    return first == beyond ? nullptr : std::move(pendingRequests_.extract(first).mapped());
}

void OpenMessages::failFlowReceipts(const Selection& selection, const Failure& failure) {
    std::erase_if(receipts_, [&](const auto& entry) {
        QFRtmfpMessageRecord& message = recordOf(*entry.second);
        if (!selection.holds(message)) return false;
        entry.second->abandon();
        // This erases from `pendingRequests_` alone, so it does not disturb the walk over
        // `receipts_`.
        fail(message, failure);
        return true;
    });
}

void OpenMessages::failFlowRequests(const Selection& selection, const Failure& failure) {
    std::erase_if(pendingRequests_, [&](const auto& entry) {
        if (!selection.holds(*entry.second)) return false;
        // Calls the record's own `fail`, because the one of this class would erase from the map
        // being walked.
        entry.second->fail(failure);
        return true;
    });
}

void OpenMessages::fail(QFRtmfpMessageRecord& message, const Failure& failure) {
    message.fail(failure);
    eraseEntry(pendingRequests_, message.requestGuid, &message);
}

}  // namespace qf::rtmfp
