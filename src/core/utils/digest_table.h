#pragma once

#include "quendal/digests.h"

namespace qf {

/// Ends with a row whose `ctxSize` is 0.
extern const QFDigestFuncInfo QFDigestFuncInfoTable[];

}  // namespace qf
