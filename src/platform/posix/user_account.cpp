/*
 * Looks up the effective user's record, doubling a buffer of 1024 bytes for as long as getpwuid_r
 * reports ERANGE.
 */
#include "platform/posix/user_account.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>

namespace qf::platform {

Result<UserAccount> currentUserAccount() {
    for (std::string storage(1024, '\0');; storage.resize(2 * storage.size())) {
        passwd record{};
        passwd* found = nullptr;
        const int error = getpwuid_r(geteuid(), &record, storage.data(), storage.size(), &found);
        // The record's texts point into `storage`, so they are copied out before it goes.
        if (found) return UserAccount{record.pw_name, record.pw_dir};
        // No record and no error means that the user is unknown, reported as ENOENT.
        if (error != ERANGE) return std::error_code(error ? error : ENOENT, std::generic_category());
    }
}

}  // namespace qf::platform
