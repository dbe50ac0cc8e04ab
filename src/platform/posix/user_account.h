#pragma once

#include <string>

#include "platform/result.h"

namespace qf::platform {

struct UserAccount {
    std::string name;
    std::string home;
};

/// What the system's user database says of the user whom the process runs as.
Result<UserAccount> currentUserAccount();

}  // namespace qf::platform
