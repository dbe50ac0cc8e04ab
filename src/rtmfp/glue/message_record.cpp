/*
 * Each ending moves the observable out of the record before it signals, so a record ends once and
 * later answers go nowhere.
 */
#include "rtmfp/glue/message_record.h"

#include "core/lua/ks_data.h"

namespace qf::rtmfp {

void QFRtmfpMessageRecord::complete() {
    if (const Ref<Observable> listener = std::move(observable)) listener->sendDone();
}

void QFRtmfpMessageRecord::completeWithReply(Bytes reply) {
    // The reply goes out while the observable is still held, because `complete` takes it away.
    if (observable) observable->sendData(lua::dataCargo(copyByteArray(reply)));
    complete();
}

void QFRtmfpMessageRecord::fail(const Failure& failure) {
    if (const Ref<Observable> listener = std::move(observable)) {
        listener->sendError(
            lua::Cargo().table(2).field("errorMessage", failure.message).field("errorCode", failure.code));
    }
}

void QFRtmfpMessageRecord::turnAway() {
    if (type == RecordType::close) return complete();
    fail(kInstanceNotOpen);
}

}  // namespace qf::rtmfp
