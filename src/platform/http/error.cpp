#include "platform/http/error.h"

#include <string>

namespace qf::platform {
namespace {

class HttpCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "http"; }

    std::string message(int code) const override {
        switch (static_cast<HttpError>(code)) {
            case HttpError::accessDenied: return "Access is denied.\r\n";
            case HttpError::outOfMemory: return "There is not enough memory.\r\n";
            case HttpError::invalidParameter: return "A parameter is not valid.\r\n";
            case HttpError::timeout: return "The operation timed out.\r\n";
            case HttpError::invalidUrl: return "The URL is not valid.\r\n";
            case HttpError::unknownScheme: return "The URL's scheme is neither http nor https.\r\n";
            case HttpError::nameNotResolved: return "The server's name could not be resolved.\r\n";
            case HttpError::cancelled: return "The operation was cancelled.\r\n";
            case HttpError::cannotConnect: return "No connection to the server could be made.\r\n";
            case HttpError::connectionLost: return "The connection to the server was lost.\r\n";
            case HttpError::invalidResponse: return "The server's response is not valid.\r\n";
            case HttpError::redirectFailed: return "The redirect could not be followed.\r\n";
            case HttpError::tlsFailure: return "No secure connection to the server could be made.\r\n";
        }
        return {};
    }
};

}  // namespace

std::error_code make_error_code(HttpError error) {
    static const auto& category = *new HttpCategory;
    return {static_cast<int>(error), category};
}

}  // namespace qf::platform
