#pragma once

#include <map>

#include "rtmfp/core/send_data.h"
#include "rtmfp/glue/message_record.h"

namespace qf::rtmfp {

/// The messages that were written and still wait for their answer: a send for its delivery, a request for its reply.
/// Several may share a request GUID, of which the oldest is meant. Used on the run loop's thread.
class OpenMessages {
public:
    /// Requests that are still waiting are told that the instance has ended.
    ~OpenMessages();

    void add(RecordRef message, Ref<WriteReceipt> receipt);
    void onWriteResult(WriteReceipt& receipt, bool delivered);
    /// Gives up a message that is not delivered yet. Its flow reports that in time.
    void abandon(const std::string& requestGuid);
    RecordRef takePendingRequest(std::string_view requestGuid);

    /// The messages of a flow GUID; with `only`, just those that were written on that flow.
    struct Selection {
        bool holds(const QFRtmfpMessageRecord& message) const {
            return message.flowGuid == flowGuid && (!only || message.writtenOn == only);
        }

        std::string_view flowGuid;
        const SendFlow* only = nullptr;
    };

    /// Gives up the messages that are not delivered yet.
    void failFlowReceipts(const Selection& selection, const Failure& failure);
    void failFlowRequests(const Selection& selection, const Failure& failure);

private:
    void fail(QFRtmfpMessageRecord& message, const Failure& failure);

    /// By request GUID. A receipt's user object is its record.
    std::multimap<std::string, Ref<WriteReceipt>> receipts_;
    std::multimap<std::string, RecordRef, std::less<>> pendingRequests_;
};

}  // namespace qf::rtmfp
