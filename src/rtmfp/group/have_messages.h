// The two ways in which a member says what it holds: ranges for objects, a bitmap for a stream's fragments. The parsers
// take what follows the type byte.

#pragma once

#include "rtmfp/util/data.h"
#include "rtmfp/util/index_set.h"

namespace qf::rtmfp {

Data encodeHaveSet(const IndexSet& have);
Data encodeHaveUpdate(Range range, bool removed);
/// The ranges before the first fault.
IndexSet parseHaveSet(Bytes payload);

/// Covers the highest member and the 8193 numbers below it.
Data encodeHaveMap(const IndexSet& have);
/// Reads no more of a bitmap than `encodeHaveMap` writes.
std::optional<IndexSet> parseHaveMap(Bytes payload);

}  // namespace qf::rtmfp
