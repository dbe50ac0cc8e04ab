// How the texts of a catalogue become the fields of an asset.

#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qf::ix {

constexpr size_t kIdBytes = 16;

/// Fills `id` from the first 32 hexadecimal digits of `text`, dashes aside. On failure the bytes read so far stay.
bool readHexId(std::string_view text, std::span<uint8_t, kIdBytes> id);

/// A date to within two minutes. 0 is no date.
using PackedDate = uint32_t;

/// Reads as many fields of "2016-03-14T09:27" as the text is long enough for, whatever separates them.
PackedDate packDate(std::string_view text);

constexpr size_t kDateTextBytes = 20;

/// Writes "2016-03-14T09:26:00" and a NUL.
void formatDate(PackedDate date, std::span<char, kDateTextBytes> text);

}  // namespace qf::ix
