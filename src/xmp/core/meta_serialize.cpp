// The packet around the RDF text: its wrapper, padding and encoding.

#include "base/digest.h"
#include "xmp/core/meta.h"
#include "xmp/core/rdf/rdf_writer.h"
#include "xmp/core/standard_namespaces.h"
#include "xmp/core/unicode.h"

namespace qf::xmp {

namespace {

// Builds a complete packet from the tree: header, RDF text, padding and trailer.
// `SerializeToBuffer` fills in the defaults, has the options checked while the padding is worked
// out, and only then writes the RDF. Head and tail are composed in UTF-8 and encoded before they
// are measured, since all sizes count bytes of the output. Padding is made last, because an exact
// packet length leaves it whatever room the rest does not need.
constexpr std::string_view kPacketHeader = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>";
constexpr std::string_view kWritableTrailer = "<?xpacket end=\"w\"?>";
constexpr std::string_view kReadOnlyTrailer = "<?xpacket end=\"r\"?>";
constexpr std::string_view kBanner = "Quendal Foundation metadata serializer, revision 1.0.0        ";

// In characters.
constexpr size_t kDefaultPadding = 2048;
constexpr size_t kThumbnailPadding = 10000;
constexpr size_t kPaddingLineLength = 100;

// In bytes, like the padding a caller asks for, and unlike the lengths above.
constexpr size_t kOutrageousPadding = 0x10000000;

void refuseIf(bool inconsistent, const char* message) {
    if (inconsistent) fail(ErrorId::BadOptions, message);
}

/// The bytes in one code unit of the output.
size_t unitSize(OptionBits options) {
    // The result is the factor between characters and bytes, 2, 4 or 1, and contradictory encoding
    // flags are refused on the way.
    const bool isUTF16 = options & kXMP_UTF16_Bit;
    const bool isUTF32 = options & kXMP_UTF32_Bit;
    refuseIf(isUTF16 && isUTF32, "Can't use both _XMP_UTF16_Bit and _XMP_UTF32_Bit");
    if (isUTF16) return sizeof(char16_t);
    if (isUTF32) return sizeof(char32_t);
    refuseIf(options & kXMP_LittleEndian_Bit, "Can't use _XMP_LittleEndian_Bit by itself");
    return sizeof(char);
}

std::string encoded(std::string utf8, OptionBits options) {
    // Big-endian unless the flag says otherwise; for UTF-8 the order has no effect.
    const std::endian order = options & kXMP_LittleEndian_Bit ? std::endian::little : std::endian::big;
    if (options & kXMP_UTF16_Bit) return ToUTF16(utf8, order);
    if (options & kXMP_UTF32_Bit) return ToUTF32(utf8, order);
    return utf8;
}

SerializeFormat withDefaults(SerializeFormat format) {
    if (format.options & kOmitFormatting) {
        // Replaces even a line end and an indent that the caller gave. Single spaces then stand
        // where line ends would.
        format.newline = " ";
        format.indent = "";
        return format;
    }
    if (format.newline.empty()) format.newline = "\n";
    if (format.indent.empty()) format.indent = format.options & kCompactLayout ? " " : "   ";
    return format;
}

/// The bytes of padding; with `kExactPacketLength`, those of the whole packet.
size_t requestedPadding(const XMPMeta& meta, const SerializeFormat& format) {
    const OptionBits options = format.options;
    // Comes first so that the encoding flags are checked whichever branch is taken.
    const size_t unit = unitSize(options);
    if (options & kExactPacketLength) {
        refuseIf(options & (kOmitPacketWrapper | kThumbnailRoom), "Inconsistent options for exact size serialize");
        // A packet of whole code units could never fill such a size exactly.
        refuseIf(format.padding % unit != 0, "Exact size must be a multiple of the Unicode element");
        return format.padding;
    }
    if (options & kReadOnlyPacket) {
        refuseIf(options & (kOmitPacketWrapper | kThumbnailRoom), "Inconsistent options for read-only packet");
        return 0;
    }
    if (options & kOmitPacketWrapper) {
        refuseIf(options & kThumbnailRoom, "Inconsistent options for non-packet serialize");
        return 0;
    }
    if (options & kOmitMetaElement) {
        // The digest is an attribute of the x:xmpmeta element, so it has no place without it.
        refuseIf(options & kIncludeRDFDigest, "Inconsistent options for x:xmpmeta serialize");
        return 0;
    }
    refuseIf(format.padding >= kOutrageousPadding, "Outrageously large padding size");
    const bool wantsRoom = (options & kThumbnailRoom) && !meta.DoesPropertyExist(kBasicNamespace, "Thumbnails");
    // A caller's padding is in bytes and used as given, while the built-in amounts are in
    // characters and scaled. In UTF-16 the default is 4096 bytes, and thumbnail room adds 20000.
    // That room is left out if the document already has thumbnails.
    return (format.padding != 0 ? format.padding : unit * kDefaultPadding) + (wantsRoom ? unit * kThumbnailPadding : 0);
}

/// All that comes before the padding.
std::string packetHead(XMP_Node& tree, const SerializeFormat& format) {
    // Only a reserve against reallocation; a longer head still fits.
    constexpr size_t kRoomForFrame = 512 + kDefaultPadding;
    const std::string rdf = writeRDF(tree, format);
    const std::string margin = indentation(format, 0);
    const bool hasMetaElement = !(format.options & kOmitMetaElement);

    std::string head;
    head.reserve(rdf.size() + kRoomForFrame);
    if (!(format.options & kOmitPacketWrapper)) head.append(margin).append(kPacketHeader).append(format.newline);
    if (hasMetaElement) {
        head.append(margin).append("<x:xmpmeta xmlns:x=\"").append(kMetaNamespace);
        head.append("\" x:xmptk=\"").append(kBanner).append("\"");
        if (format.options & kIncludeRDFDigest) {
            // Taken over the UTF-8 text before indentation and encoding, so the same RDF gives the
            // same digest in each output form.
            const DigestValue digest = Digest::of(DigestAlgorithm::md5, asBytes(rdf));
            head.append(" rdfhash=\"").append(toHex(digest.bytes(), LetterCase::upper)).append("\" merged=\"0\"");
        }
        head.append(">").append(format.newline);
    }
    head.append(indentation(format, 1)).append(rdf).append(format.newline);
    if (hasMetaElement) head.append(margin).append("</x:xmpmeta>").append(format.newline);
    return head;
}

std::string packetTail(const SerializeFormat& format) {
    if (format.options & kOmitPacketWrapper) return {};
    return indentation(format, 0).append(format.options & kReadOnlyPacket ? kReadOnlyTrailer : kWritableTrailer);
}

/// Lines of spaces, `size` bytes in all but for a remainder smaller than a code unit.
void appendPadding(std::string& packet, size_t size, const SerializeFormat& format) {
    const auto spaces = [&](size_t count) { return encoded(std::string(count, ' '), format.options); };
    const size_t unit = unitSize(format.options);
    const std::string newline = encoded(std::string(format.newline), format.options);
    // Too small for a line end, so only spaces fit; a size of 0 adds nothing.
    if (size < newline.size()) {
        packet += spaces(size / unit);
        return;
    }
    const std::string line = spaces(kPaddingLineLength) + newline;
    // The final line end is set aside first. For 250 bytes of UTF-8 with a line feed, 249 remain,
    // two lines of 101 leave 47, and 47 spaces with the line feed make up the 250.
    for (size -= newline.size(); size >= line.size(); size -= line.size()) packet += line;
    packet += spaces(size / unit) + newline;
}

}  // namespace

std::string XMPMeta::SerializeToBuffer(const SerializeFormat& requested) {
    const SerializeFormat format = withDefaults(requested);
    // Runs before `writeRDF` gets the tree, so contradictory options are refused before any item
    // is moved.
    size_t padding = requestedPadding(*this, format);
    // The header contains U+FEFF, which is encoded with the rest and so becomes the byte order
    // mark of the chosen form.
    std::string packet = encoded(packetHead(tree, format), format.options);
    const std::string tail = encoded(packetTail(format), format.options);
    if (format.options & kExactPacketLength) {
        if (packet.size() + tail.size() > padding) fail(ErrorId::BadSerialize, "Can't fit into specified packet size");
        // Until here `padding` was the size of the whole packet. With 4096 asked for and 3019
        // bytes in head and tail, 1077 are left to fill.
        padding -= packet.size() + tail.size();
    }
    appendPadding(packet, padding, format);
    packet += tail;
    return packet;
}

}  // namespace qf::xmp
