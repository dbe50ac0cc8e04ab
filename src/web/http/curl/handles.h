// What the curl client's transfers have in common. All of them share cookies, resolved names and TLS sessions.
// libcurl cannot share connections between threads, so those stay with an easy handle that one transfer at a time
// borrows.

#pragma once

#include "platform/http/curl.h"

namespace qf::http {

/// Starts libcurl and makes the share, once in the process. Throws `std::bad_alloc`, and then tries again next time.
CURLSH* QFHttpClientCurl_globalInit();

/// A handle with no options set but the share, and perhaps with open connections. Throws `std::bad_alloc`.
platform::curl::Easy borrowEasyHandle();

/// Keeps the handle for a while, if its last connection is still open.
void returnEasyHandle(platform::curl::Easy easy);

}  // namespace qf::http
