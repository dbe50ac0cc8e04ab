/*
 * Reads ids and dates from text and writes packed dates back as text. One table of fields drives
 * both directions, so packing and formatting agree on where each part lies.
 */
#include "ix_client/asset_fields.h"

#include <cstdio>
#include <cstdlib>

#include "base/ascii.h"

namespace qf::ix {
namespace {

/// Where a field stands in the text and in the packed date, which counts it in steps of `unit`.
struct DateField {
    size_t offset;
    size_t digits;
    unsigned shift;
    unsigned bits;
    int unit;

    constexpr PackedDate mask() const { return (1U << bits) - 1; }
    // Minutes count in steps of 2: 47 is stored as 23 and comes back as 46.
    constexpr PackedDate pack(int value) const { return (static_cast<PackedDate>(value / unit) & mask()) << shift; }
    constexpr int unpack(PackedDate date) const { return static_cast<int>(date >> shift & mask()) * unit; }
};

// The fields fill all 32 bits without overlap. The year is lowest, so packed dates do not sort by
// time.
constexpr DateField kYear{0, 4, 0, 12, 1};
constexpr DateField kMonth{5, 2, 12, 4, 1};
constexpr DateField kDay{8, 2, 16, 6, 1};
constexpr DateField kHour{11, 2, 22, 5, 1};
constexpr DateField kMinute{14, 2, 27, 5, 2};

}  // namespace

// Dashes are skipped anywhere, and text after the last needed digit is ignored. On failure the id
// may be partly written.
bool readHexId(std::string_view text, std::span<uint8_t, kIdBytes> id) {
    size_t digits = 0;
    int high = 0;
    for (const char c : text) {
        if (c == '-') continue;
        const auto value = ascii::hexValue(c);
        if (!value) break;
        // Each second digit completes a byte: "a1" stores 0xA1.
        if (digits % 2 == 1) id[digits / 2] = static_cast<uint8_t>(high << 4 | *value);
        high = *value;
        if (++digits == 2 * kIdBytes) return true;
    }
    return false;
}

PackedDate packDate(std::string_view text) {
    PackedDate date = 0;
    for (const DateField& field : {kYear, kMonth, kDay, kHour, kMinute}) {
        // A short text keeps what it has: "2024-05" gives year and month, the rest zero.
        if (text.size() < field.offset + field.digits) break;
        // Zero-filled, so `atoi` finds an end after two digits as well as after four.
        char number[kYear.digits + 1] = {};
        text.copy(number, field.digits, field.offset);
        date |= field.pack(std::atoi(number));
    }
    return date;
}

void formatDate(PackedDate date, std::span<char, kDateTextBytes> text) {
    // The bit widths keep the year to four digits and the rest to two, so the text is 19
    // characters and its zero.
    std::snprintf(text.data(), text.size(), "%04d-%02d-%02dT%02d:%02d:00", kYear.unpack(date), kMonth.unpack(date),
                  kDay.unpack(date), kHour.unpack(date), kMinute.unpack(date));
}

}  // namespace qf::ix
