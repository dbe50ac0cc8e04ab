#pragma once

#include <string>

#include "platform/http/curl.h"
#include "web/http/curl/request.h"

namespace qf::http {

/// The figures of a finished transfer, which outlast its easy handle.
class TransferStatistics {
public:
    TransferStatistics(CURL* easy, bool isUpload);

    void log(CurlRequest& request, const std::string& method, const std::string& shownUrl) const;

private:
    const char* direction_;
    int64_t bytes_;
    /// Seconds from the start.
    double total_, nameLookup_, connect_, handshake_, preTransfer_, startTransfer_, redirect_;
};

}  // namespace qf::http
