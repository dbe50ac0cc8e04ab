/*
 * Gives any bytes to the JPEG header reader and ignores the result, so only a crash counts.
 */
#include "imaging/jpeg_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qf::imaging::KSJpegDecodeService_readHeader({data, size});
    return 0;
}
