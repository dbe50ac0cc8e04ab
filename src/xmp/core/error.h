// How the XMP engine fails, and how a client hears of damage that parsing can step over.

#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>

namespace qf::xmp {

enum class ErrorId : int32_t {
    BadObject = 3,
    BadParam = 4,
    BadValue = 5,
    EnforceFailure = 7,
    InternalFailure = 9,
    ExternalFailure = 11,
    StdException = 13,
    UnknownException = 14,
    NoMemory = 15,
    BadSchema = 101,
    BadXPath = 102,
    BadOptions = 103,
    BadIndex = 104,
    BadSerialize = 107,
    BadXML = 201,
    BadRDF = 202,
    BadXMP = 203,
    BadUnicode = 205,
};

/// Every failure of the engine. It owns its message.
struct XMP_Error : std::runtime_error {
    XMP_Error(ErrorId errorId, const char* message) : std::runtime_error(message), id(errorId) {}

    ErrorId id;
    /// Set once a client has been offered the error, so that it is not offered twice.
    bool notified = false;
};

[[noreturn]] void fail(ErrorId id, const char* message);
[[noreturn]] void failEnforcement(const char* condition, const char* source, int line);

/// Throws `EnforceFailure` unless the condition holds. `source` names the file without revealing where it was built.
#define XMP_Enforce(condition, source) ((condition) ? void() : ::qf::xmp::failEnforcement(#condition, source, __LINE__))

enum class Severity : uint8_t { recoverable, operationFatal, fileFatal, processFatal };

/// Decides which problems reach a client, and whether work goes on after them.
class GenericErrorCallback {
public:
    /// Answers whether to go on. It is called with the object locked.
    using Client = std::function<bool(Severity, const XMP_Error&)>;

    GenericErrorCallback() = default;
    GenericErrorCallback(Client client, uint32_t limit) : client_(std::move(client)), limit_(limit) {}

    /// Starts counting afresh. The client hears of at most `limit` problems of each severity; 0 means all.
    void ResetLimit(uint32_t limit);

    /// Returns if the problem is recoverable and no client objects; throws the error otherwise.
    void NotifyClient(Severity severity, XMP_Error error);

private:
    bool admits(Severity severity);

    Client client_;
    uint32_t limit_ = 1;
    uint32_t notifications_ = 0;
    Severity topSeverity_ = Severity::recoverable;
};

}  // namespace qf::xmp
