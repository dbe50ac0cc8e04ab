#pragma once

#include <string>

#include "platform/result.h"

namespace qf::platform {

enum class UserFolder { localData, roamingData, desktop, documents, pictures };

/// Where the user keeps such things, looked up anew on every call. The two data folders are created when missing.
Result<std::string> userFolder(UserFolder folder);

/// The file of the running program.
Result<std::string> executablePath();

}  // namespace qf::platform
