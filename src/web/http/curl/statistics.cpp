#include "web/http/curl/statistics.h"

#include <cinttypes>

namespace qf::http {

using platform::curl::info;

TransferStatistics::TransferStatistics(CURL* easy, bool isUpload)
    : direction_(isUpload ? "Upload" : "Download"),
      bytes_(info<curl_off_t>(easy, isUpload ? CURLINFO_SIZE_UPLOAD_T : CURLINFO_SIZE_DOWNLOAD_T)),
      total_(info<double>(easy, CURLINFO_TOTAL_TIME)),
      nameLookup_(info<double>(easy, CURLINFO_NAMELOOKUP_TIME)),
      connect_(info<double>(easy, CURLINFO_CONNECT_TIME)),
      handshake_(info<double>(easy, CURLINFO_APPCONNECT_TIME)),
      preTransfer_(info<double>(easy, CURLINFO_PRETRANSFER_TIME)),
      startTransfer_(info<double>(easy, CURLINFO_STARTTRANSFER_TIME)),
      redirect_(info<double>(easy, CURLINFO_REDIRECT_TIME)) {}

void TransferStatistics::log(CurlRequest& request, const std::string& method, const std::string& shownUrl) const {
    const double elapsed = total_ - startTransfer_;
    request.log(LogLevel::info, "%s: %s %s - %" PRId64 " bytes in %.6gs (%.0fKB/s)\n", direction_, method.c_str(),
                shownUrl.c_str(), bytes_, elapsed, static_cast<double>(bytes_) / elapsed / 1024);
    request.log(LogLevel::trace,
                "Times: total %f; name lookup %f; connect %f; SSL handshake %f; pretransfer %f; start transfer %f; "
                "redirect %f\n",
                total_, nameLookup_, connect_, handshake_, preTransfer_, startTransfer_, redirect_);
}

}  // namespace qf::http
