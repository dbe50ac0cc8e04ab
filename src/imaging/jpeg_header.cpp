/*
 * Walks the marker segments of a JPEG file from its first bytes to the start of the first scan,
 * without decoding any picture data. The walk reads a marker code, then takes the payload behind
 * it. A payload that matters gets a reader of its own, so a parser that stops halfway cannot put
 * the walk out of step.
 */
#include "imaging/jpeg_header.h"

#include "base/byte_reader.h"

namespace qf::imaging {
namespace {

using namespace std::string_view_literals;

constexpr uint16_t kStartOfImage = 0xFFD8;
constexpr uint8_t kMarkerLead = 0xFF;
constexpr uint8_t kFirstFrameCode = 0xC0;
constexpr uint8_t kLastFrameCode = 0xC3;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kApplication1 = 0xE1;

// The written zero byte counts towards the size, because the `sv` suffix takes the whole literal.
// The comparison therefore covers the terminator too.
constexpr std::string_view kReferenceSizeIdentifier = "com.vexor.lantrova.reference_size\0"sv;

/// The code of the next marker. Stray bytes and fill bytes before it are passed over.
std::optional<uint8_t> readMarker(ByteReader& in) {
    // At the end of the input `byte` is empty, which ends both loops and gives an empty code.
    std::optional<uint8_t> byte = in.byte();
    while (byte && *byte != kMarkerLead) byte = in.byte();
    while (byte == kMarkerLead) byte = in.byte();
    return byte;
}

std::optional<Bytes> readPayload(ByteReader& in) {
    const auto length = in.bigEndian<uint16_t>();
    // The length counts its own two bytes, so 17 means 15 bytes of payload, and 0 or 1 would wrap
    // round in the subtraction.
    if (!length || *length < sizeof *length) return std::nullopt;
    return in.take(*length - sizeof *length);
}

std::optional<JpegHeader::Frame> readFrame(ByteReader in) {
    // Read only to step past it. The height comes before the width.
    const auto precision = in.byte();
    const auto height = in.bigEndian<uint16_t>();
    const auto width = in.bigEndian<uint16_t>();
    const auto components = in.byte();
    if (!precision || !height || !width || !components) return std::nullopt;
    return JpegHeader::Frame{*width, *height, *components};
}

std::optional<JpegHeader::ReferenceSize> readReferenceSize(ByteReader in) {
    const auto identifier = in.take(kReferenceSizeIdentifier.size());
    if (!identifier || asText(*identifier) != kReferenceSizeIdentifier) return std::nullopt;
    const auto width = in.bigEndian<uint32_t>();
    const auto height = in.bigEndian<uint32_t>();
    if (!width || !height) return std::nullopt;
    return JpegHeader::ReferenceSize{*width, *height};
}

}  // namespace

std::optional<JpegHeader> KSJpegDecodeService_readHeader(Bytes file) {
    ByteReader in(file);
    if (in.bigEndian<uint16_t>() != kStartOfImage) return std::nullopt;

    std::optional<JpegHeader::Frame> frame;
    std::optional<JpegHeader::ReferenceSize> reference;
    while (const auto code = readMarker(in)) {
        // The only successful way out. Input that ends before a scan gives nothing, even if a
        // frame was found.
        if (*code == kStartOfScan) return frame ? std::optional(JpegHeader{*frame, reference}) : std::nullopt;
        const auto payload = readPayload(in);
        if (!payload) return std::nullopt;

        if (*code >= kFirstFrameCode && *code <= kLastFrameCode) {
            if (frame) return std::nullopt;
            frame = readFrame(ByteReader(*payload));
            if (!frame) return std::nullopt;
        } else if (const auto size = *code == kApplication1 ? readReferenceSize(ByteReader(*payload)) : std::nullopt) {
            if (reference) return std::nullopt;
            reference = size;
        }
    }
    return std::nullopt;
}

}  // namespace qf::imaging
