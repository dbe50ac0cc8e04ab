#pragma once

#include <map>

#include "rtmfp/core/user_data.h"

namespace qf::rtmfp {

/// The fragments that a receive flow has not delivered yet. Neighbours of one message form a run, named by its first
/// sequence number; a run that reaches from a first to a last fragment is a message.
class Reassembly {
public:
    struct Run {
        bool isMessage() const { return startsMessage && endsMessage; }

        uint64_t first = 0;
        uint64_t last = 0;
        size_t length = 0;
        bool startsMessage = false;
        bool endsMessage = false;
        /// Stands for a message of its own, which is not to be delivered.
        bool abandoned = false;
    };

    bool isEmpty() const { return runs_.empty(); }
    uint64_t bufferedBytes() const { return bufferedBytes_; }

    /// Stores a fragment that is not here yet, and gives the run that it has become part of.
    Run addFragment(const UserData& data);

    std::optional<Run> firstRun() const;
    std::optional<Run> runAt(uint64_t first) const;
    /// Removes a run and gives its bytes.
    Data take(const Run& run);

private:
    using Runs = std::map<uint64_t, Run>;

    /// Gives the run that `right` is part of afterwards.
    Runs::iterator joinWithPrevious(Runs::iterator right);

    Runs runs_;
    std::map<uint64_t, Data> fragments_;
    uint64_t bufferedBytes_ = 0;
};

}  // namespace qf::rtmfp
