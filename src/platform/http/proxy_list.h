#pragma once

#include <string>

namespace qf::platform {

/// The user's proxy for http or for https URLs, as it was configured, or empty.
std::string systemProxy(bool secure);

/// The user's proxies, as "http=host:port;https=host:port" with either entry optional. It never holds credentials.
std::string systemProxyList();

}  // namespace qf::platform
