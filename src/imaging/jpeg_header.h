#pragma once

#include <optional>

#include "base/bytes.h"

namespace qf::imaging {

struct JpegHeader {
    struct Frame {
        uint16_t width;
        uint16_t height;
        uint8_t components;
    };

    /// The size of the picture that this one is a preview of, from the application's own APP1 segment.
    struct ReferenceSize {
        uint32_t width;
        uint32_t height;
    };

    Frame frame;
    std::optional<ReferenceSize> reference;
};

/// Reads the segments before the first scan, so the start of a file is enough. Gives nothing unless they are whole and
/// hold exactly one baseline, extended, progressive or lossless Huffman frame header.
std::optional<JpegHeader> KSJpegDecodeService_readHeader(Bytes file);

}  // namespace qf::imaging
