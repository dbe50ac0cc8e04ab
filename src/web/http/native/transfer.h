#pragma once

#include <optional>
#include <string>

#include "platform/http/session.h"
#include "web/http/request.h"

namespace qf::http {

/// Posts the native client's "error" event.
void QFHttpClientWin_reportError(QFHttpRequest& request, std::error_code error,
                                 std::optional<std::string> redirectUrl = {});

/// Sends `message` with `body`, and posts what happens to `request`: at the end one "data" or one "error". A request
/// that Lua has let go by the time it is sent stops there; after that it runs to its end.
void startNativeTransfer(Ref<QFHttpRequest> request, platform::HttpRequest message, std::optional<RequestBody> body);

}  // namespace qf::http
