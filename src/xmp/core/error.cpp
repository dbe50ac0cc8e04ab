/*
 * Every failure here ends as a thrown XMP_Error, and GenericErrorCallback decides which problems a
 * client hears of first and whether its answer stops the work.
 */
#include "xmp/core/error.h"

#include <string>

namespace qf::xmp {

void fail(ErrorId id, const char* message) {
    throw XMP_Error(id, message);
}

void failEnforcement(const char* condition, const char* source, int line) {
    const std::string message =
        std::string("XMP_Enforce failed: (") + condition + ") in " + source + " at line " + std::to_string(line);
    fail(ErrorId::EnforceFailure, message.c_str());
}

void GenericErrorCallback::ResetLimit(uint32_t limit) {
    limit_ = limit;
    notifications_ = 0;
    topSeverity_ = Severity::recoverable;
}

void GenericErrorCallback::NotifyClient(Severity severity, XMP_Error error) {
    bool recover = severity == Severity::recoverable;
    if (client_ && !error.notified) {
        error.notified = true;
        if (admits(severity) && !client_(severity, error)) recover = false;
    }
    if (!recover) throw error;
}

bool GenericErrorCallback::admits(Severity severity) {
    if (limit_ == 0) return true;
    if (severity < topSeverity_) return false;
    // A graver problem restarts the count and silences lesser ones from then on. With a limit of
    // 1, the first recoverable problem is admitted, the second is not, and a later fileFatal one
    // is.
    if (severity > topSeverity_) {
        topSeverity_ = severity;
        notifications_ = 0;
    }
    return ++notifications_ <= limit_;
}

}  // namespace qf::xmp
