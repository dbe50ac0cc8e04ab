#pragma once

#include <string>

#include "core/processor/observable.h"
#include "core/threading/data.h"
#include "rtmfp/core/types.h"
#include "rtmfp/glue/errors.h"

namespace qf::rtmfp {

enum class RecordType {
    openFlow,
    openReturnFlow,
    /// Answered by the peer's reply.
    request,
    /// Answered when the peer has it.
    send,
    modifyFlowSession,
    closeSendFlow,
    closeRecvFlow,
    close,
    /// The part of a cancellation that only the run loop may do. Has no observable.
    cancel,
};

/// One order from Lua to the run loop. It belongs to the thread that made it until it is posted, and to the run loop
/// from when it is taken.
struct QFRtmfpMessageRecord final : Object {
    explicit QFRtmfpMessageRecord(RecordType recordType) : type(recordType) {}

    bool isMessage() const { return type == RecordType::request || type == RecordType::send; }

    // Only the first answer counts.
    void complete();
    void completeWithReply(Bytes reply);
    void fail(const Failure& failure);
    /// The answer when the run loop will never see the record.
    void turnAway();

    const RecordType type;
    Ref<Observable> observable;
    std::string flowGuid;

    // Messages.
    std::string requestGuid;
    std::string json;
    Ref<QFMessaging_Data> payload;
    /// Tells apart flows of one GUID; never followed.
    const SendFlow* writtenOn = nullptr;

    // Opening.
    std::string host;
    /// None when the number given is no port.
    std::optional<uint16_t> port;
    Priority priority = 0;
    uint32_t sendBufferCapacity = 0;

    /// A value of 0 stays as it is.
    SessionLimits sessionParameters;

    /// A cancellation has already found a record that was not written yet.
    bool removedQueued = false;
    /// Its place in the order of posting.
    uint64_t serial = 0;
};

using RecordRef = Ref<QFRtmfpMessageRecord>;

}  // namespace qf::rtmfp
