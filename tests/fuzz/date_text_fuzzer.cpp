#include "base/bytes.h"
#include "core/utils/date_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    qf::QFFileUtilsWin_parseLocalDateTime(qf::asText({bytes, length}));
    return 0;
}
