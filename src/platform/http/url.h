#pragma once

#include <cstdint>
#include <string>

#include "platform/result.h"

namespace qf::platform {

/// An http or https URL, without credentials and fragment.
struct HttpUrl {
    /// Fails with `HttpError::invalidUrl` or `unknownScheme`. Blanks and bytes beyond ASCII in the target are escaped.
    static Result<HttpUrl> parse(const std::string& text);

    /// Where `reference`, which may be relative, leads from here. Fails as `parse` does.
    Result<HttpUrl> resolve(const std::string& reference) const;

    bool hasSameOrigin(const HttpUrl& other) const;
    std::string text() const;

    bool secure = false;
    std::string host;
    uint16_t port = 0;
    /// The path with its query.
    std::string target;
};

}  // namespace qf::platform
