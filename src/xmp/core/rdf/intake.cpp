#include "xmp/core/rdf/intake.h"

#include <bit>
#include <cstring>
#include <utility>

#include "base/ascii.h"
#include "base/byte_reader.h"
#include "base/utf.h"
#include "xmp/core/conversions.h"
#include "xmp/core/unicode.h"

namespace qf::xmp {

namespace {

constexpr size_t kBytesToDetectEncoding = 4;

/// No XML parser reads past this character, so it stands in for damage that ends the readable part.
constexpr char32_t kNoCharacter = 0xFFFF;

/// Windows-1252 from 0x80 to 0x9F, with spaces for its gaps. From 0xA0 on it agrees with Unicode.
constexpr char16_t kWindows1252[] =
    u"\u20AC \u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152 \u017D "
    u" \u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153 \u017E\u0178";

char32_t fromWindows1252(uint8_t byte) {
    return byte < 0xA0 ? kWindows1252[byte - 0x80] : byte;
}

/// A document starts with a byte-order mark or with ASCII, so the zeros among its first bytes give the form away.
OptionBits detectEncoding(Bytes start) {
    constexpr OptionBits kUTF8 = 0;
    if (start.size() < 2) return kUTF8;
    const auto widthIfZeroAt = [&](size_t i) {
        return start.size() >= sizeof(char32_t) && start[i] == 0 ? kXMP_UTF32_Bit : kXMP_UTF16_Bit;
    };
    if (start[0] == 0) return widthIfZeroAt(1);
    if (start[0] == 0xEF || (isAscii(start[0]) && start[1] != 0)) return kUTF8;
    if (start[0] == 0xFE) return kXMP_UTF16_Bit;
    return widthIfZeroAt(2) | kXMP_LittleEndian_Bit;
}

/// What to do with the bytes at the front of a text.
struct Verdict {
    /// 0 when only more input can tell.
    size_t length;
    /// Without one, the bytes pass unchanged.
    std::optional<char32_t> replacement;
};

/// Finds the references from "&#x0;" to "&#x7F;" that name a control character.
Verdict judgeAmpersand(std::string_view text, bool last) {
    constexpr std::string_view kOpening = "&#x";
    constexpr size_t kLongestReference = 6;
    if (text.size() < kLongestReference && !last) return {0};
    if (!text.starts_with(kOpening)) return {1};

    size_t end = kOpening.size();
    char32_t value = 0;
    for (; end < std::min(text.size(), kLongestReference - 1) && ascii::hexValue(text[end]); ++end) {
        value = value * 16 + static_cast<char32_t>(*ascii::hexValue(text[end]));
    }
    const bool isReference = end > kOpening.size() && text.substr(end).starts_with(';');
    return isReference && isUnwantedControl(value) ? Verdict{end + 1, ' '} : Verdict{1};
}

/// Only the shape of a sequence is judged. Overlong forms and surrogates pass, and end the readable part.
Verdict judgeSequence(Bytes text, bool last) {
    const auto length = static_cast<size_t>(std::countl_one(text[0]));
    if (length > text.size() && !last) return {0};
    const auto isContinuation = [](uint8_t byte) { return (byte & 0xC0) == 0x80; };
    if (length > 1 && length <= text.size() && std::all_of(&text[1], text.data() + length, isContinuation)) {
        return {length};
    }
    return {1, fromWindows1252(text[0])};
}

/// Whether eight bytes are all printable ASCII other than the ampersand.
bool isPlain(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101;
    const uint64_t belowSpace = word - kOnes * ' ';
    const uint64_t aboveTilde = word | (word + kOnes);
    const uint64_t ampersand = (word ^ kOnes * '&') - kOnes;
    return ((belowSpace | aboveTilde | ampersand) & kOnes * 0x80) == 0;
}

/// The length of the run at the front that needs no closer look.
size_t plainLength(Bytes text) {
    size_t length = 0;
    while (length < text.size()) {
        uint64_t word = 0;
        for (; length + sizeof word < text.size(); length += sizeof word) {
            std::memcpy(&word, &text[length], sizeof word);
            if (!isPlain(word)) break;
        }
        for (const size_t end = std::min(length + sizeof word, text.size()); length < end; ++length) {
            if (!isAscii(text[length]) || isUnwantedControl(text[length]) || text[length] == '&') return length;
        }
    }
    return length;
}

Verdict judge(std::string_view text, bool last) {
    const Bytes bytes = asBytes(text);
    if (bytes[0] == '&') return judgeAmpersand(text, last);
    if (!isAscii(bytes[0])) return judgeSequence(bytes, last);
    if (isUnwantedControl(bytes[0])) return {1, ' '};
    return {plainLength(bytes)};
}

/// Appends the mended text to `ready`, and returns the end of it that cannot be judged yet.
std::string_view repair(std::string_view text, bool last, std::string& ready) {
    while (!text.empty()) {
        const Verdict verdict = judge(text, last);
        if (verdict.length == 0) break;
        if (verdict.replacement) {
            appendUtf8(ready, *verdict.replacement);
        } else {
            ready.append(text.data(), verdict.length);
        }
        text.remove_prefix(verdict.length);
    }
    return text;
}

}  // namespace

std::string PacketIntake::take(std::string_view bytes, bool last) {
    std::string start;
    if (!encoding_) {
        if (!heldBytes_.empty()) bytes = start = std::exchange(heldBytes_, {}).append(bytes);
        if (bytes.size() < kBytesToDetectEncoding && !last) {
            heldBytes_ = bytes;
            return {};
        }
        encoding_ = detectEncoding(asBytes(bytes));
    }
    if (!givesUTF8()) return std::string(bytes);

    std::string ready;
    ready.reserve(bytes.size() + 1);
    if (*encoding_ & kXMP_UTF32_Bit) {
        repairUTF8(decodeUTF32(bytes, last), last, ready);
    } else {
        repairUTF8(bytes, last, ready);
    }
    if (last) ready += ' ';
    return ready;
}

std::string PacketIntake::decodeUTF32(std::string_view bytes, bool last) {
    const std::string units = std::exchange(heldBytes_, {}).append(bytes);
    const bool isLittleEndian = *encoding_ & kXMP_LittleEndian_Bit;
    ByteReader reader(asBytes(units));
    std::string text;
    while (const auto unit = isLittleEndian ? reader.littleEndian<uint32_t>() : reader.bigEndian<uint32_t>()) {
        appendUtf8(text, *unit > kLastCodePoint || isSurrogate(*unit) ? kNoCharacter : *unit);
    }
    heldBytes_ = asText(reader.rest());
    if (last && !heldBytes_.empty()) appendUtf8(text, kNoCharacter);
    return text;
}

void PacketIntake::repairUTF8(std::string_view bytes, bool last, std::string& ready) {
    // What was held back is settled a byte at a time, so that the rest is read where it lies.
    for (; !heldText_.empty() && !bytes.empty(); bytes.remove_prefix(1)) {
        heldText_ = std::string(repair(heldText_ + bytes.front(), false, ready));
    }
    heldText_ = std::string(repair(heldText_.empty() ? bytes : heldText_, last, ready));
}

}  // namespace qf::xmp
