#pragma once

#include "quendal/core.h"

namespace qf {

/// A copy of the process-wide configuration: the defaults, until start-up sets another. Safe on any thread.
QFCoreConfiguration coreConfiguration();

void setCoreConfiguration(const QFCoreConfiguration& configuration);

}  // namespace qf
