#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xmp/core/options.h"

namespace qf::xmp {

/// Turns the bytes of a packet, which may arrive in pieces cut anywhere, into what the XML parser can read.
///
/// UTF-16 passes unchanged. UTF-32 becomes UTF-8. UTF-8 is mended where careless producers break it: a stray byte is
/// read as Windows-1252, and a control character, or a short hexadecimal reference to one, becomes a space.
class PacketIntake {
public:
    /// The bytes that are ready. What cannot be judged until more arrive is held back for the next call.
    std::string take(std::string_view bytes, bool last);

    /// Meaningful once `take` has returned any bytes.
    bool givesUTF8() const { return !(encoding_.value_or(0) & kXMP_UTF16_Bit); }

private:
    std::string decodeUTF32(std::string_view bytes, bool last);
    void repairUTF8(std::string_view bytes, bool last, std::string& ready);

    std::optional<OptionBits> encoding_;
    /// The first few bytes while the encoding is unknown; later, part of a UTF-32 unit.
    std::string heldBytes_;
    /// The start of a UTF-8 sequence or of a character reference.
    std::string heldText_;
};

}  // namespace qf::xmp
