#pragma once

#include <deque>
#include <set>

#include "rtmfp/core/isession.h"

namespace qf::rtmfp {

/// One socket of an instance, with the sessions that wait to send on it.
class Interface {
public:
    explicit Interface(PlatformInterfaceID platformID) : platformID_(platformID) {}

    PlatformInterfaceID platformID() const { return platformID_; }

    void enqueue(ISession& session, Priority priority);

    /// Sends at most one packet: higher levels first, and in turns within a level.
    SendResult onWritable(InterfaceID id);

private:
    struct Level {
        std::deque<Ref<ISession>> turns;
        std::set<const ISession*> members;
    };

    PlatformInterfaceID platformID_;
    std::array<Level, kPriorityCount> levels_;
};

}  // namespace qf::rtmfp
