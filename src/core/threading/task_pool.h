#pragma once

#include "core/threading/task.h"
#include "quendal/dispatch.h"

namespace qf {

/// Runs `task` on a thread of the process-wide pool and returns at once. Tasks may block for long: the pool grows on
/// demand, and retires threads that stay idle. Gives false, having dropped the task, when there is no thread to be had.
bool dispatchTask(Task task);

}  // namespace qf
