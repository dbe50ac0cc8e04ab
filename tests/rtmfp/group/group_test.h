#pragma once

#include <gmock/gmock.h>

#include "support/rtmfp/leak_check.h"
#include "support/rtmfp/scripted_neighbor.h"

namespace qf::rtmfp::sim {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

/// Has a network, and fails a test that leaves an object behind.
class GroupTest : public testing::Test {
protected:
    LeakCheck leakCheck;
    Network network;
};

inline IndexSet setOf(std::initializer_list<Range> ranges) {
    IndexSet set;
    for (const Range& range : ranges) set.addRange(range.start, range.end);
    return set;
}

/// Matches what `ScriptedNeighbor::take` gives.
template <class... Hex>
auto MessagesAre(const Hex&... hex) {
    return ElementsAre(toHex(fromHex(hex))...);
}

}  // namespace qf::rtmfp::sim
