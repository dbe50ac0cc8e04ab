// The framing of a flow's messages: whatever is read as valid is framed and read again the same.

#include <cstdlib>

#include "rtmfp/glue/flow_message.h"

using namespace qf::rtmfp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto message = QFRtmfpFlowMessage::parse({data, size});
    if (!message.isValid()) return 0;

    const Data framed = QFRtmfpFlowMessage::frame(message.json, message.payload).value();
    const auto again = QFRtmfpFlowMessage::parse(framed);
    if (again.json != message.json || again.requestGuid != message.requestGuid ||
        !bytesEqual(again.payload, message.payload)) {
        std::abort();
    }
    return 0;
}
