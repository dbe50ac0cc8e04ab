/*
 * Shares a socket among the sessions that want to send, one packet per call. A session stands in
 * line at most once per level, and the result of its turn decides whether it goes to the back or
 * leaves.
 */
#include "rtmfp/core/interface.h"

namespace qf::rtmfp {

void Interface::enqueue(ISession& session, Priority priority) {
    Level& level = levels_[priority];
    if (level.members.insert(&session).second) level.turns.emplace_back(&session);
}

SendResult Interface::onWritable(InterfaceID id) {
    SendResult result = SendResult::nothingSent;
    for (Priority priority = kPriorityCount; priority-- > 0;) {
        Level& level = levels_[priority];
        while (!level.turns.empty()) {
            if (result == SendResult::sent) return SendResult::sentAndHasMore;

            Ref<ISession> session = std::move(level.turns.front());
            level.turns.pop_front();
            // The session is still in members during this call, so enqueueing itself again at this
            // level does nothing. It keeps its place only by returning sentAndHasMore.
            result = session->onInterfaceWritable(id, priority);
            if (result == SendResult::sentAndHasMore) {
                level.turns.push_back(std::move(session));
                return result;
            }
            level.members.erase(session.get());
        }
    }
    return result;
}

}  // namespace qf::rtmfp
