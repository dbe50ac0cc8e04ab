#pragma once

#include <string>

namespace qf::platform {

enum class KeepAwake { nothing, system, systemAndDisplay };

/// Replaces the calling thread's request, which otherwise lasts as long as the thread. The user sees `application` as
/// the one who asks. Where nobody manages sleep, nothing happens.
void keepAwake(KeepAwake what, const std::string& application);

}  // namespace qf::platform
