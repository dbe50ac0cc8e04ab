// The text form of addresses.

#include <algorithm>
#include <charconv>

#include "rtmfp/util/sockaddr.h"

namespace qf::rtmfp {
namespace {

constexpr size_t kGroupCount = 8;

// Leaves `text` alone on a mismatch, so callers can try one prefix after another.
bool consume(std::string_view& text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    return true;
}

// A number too large for its type fails, as 256 does for a byte. `text` moves only on success.
template <class Number>
std::optional<Number> consumeNumber(std::string_view& text, int base) {
    Number number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    if (error != std::errc()) return std::nullopt;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return number;
}

// A failure can leave `text` and `out` partly advanced, so callers must drop both.
bool consumeDottedDecimal(std::string_view& text, Data& out) {
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && !consume(text, ".")) return false;
        const auto part = consumeNumber<uint8_t>(text, 10);
        if (!part) return false;
        out.push_back(*part);
    }
    return true;
}

/// The parsers leave `text` after the character that ends the address.
std::optional<Data> parseIPv4Address(std::string_view& text) {
    while (consume(text, "[")) continue;
    Data bytes;
    if (!consumeDottedDecimal(text, bytes) || !(consume(text, ":") || consume(text, "]"))) return std::nullopt;
    return bytes;
}

/// Groups separated by single colons, the last perhaps in dotted decimal.
std::optional<Data> parseGroups(std::string_view text) {
    Data bytes;
    while (!text.empty()) {
        // A colon must be followed by a group, so "1:" fails on the next parse.
        if (!bytes.empty() && !consume(text, ":")) return std::nullopt;
        // A dot ahead of the next colon marks dotted decimal, which must end the text.
        if (text.find('.') < text.find(':')) {
            if (!consumeDottedDecimal(text, bytes) || !text.empty()) return std::nullopt;
        } else if (const auto group = consumeNumber<uint16_t>(text, 16)) {
            appendBigEndian16(bytes, *group);
        } else {
            return std::nullopt;
        }
    }
    return bytes;
}

std::optional<Data> parseIPv6Address(std::string_view& text) {
    consume(text, "[");
    // Without a "]" the whole text is taken as the address, which leaves no port for the caller to
    // find.
    const std::string_view address = text.substr(0, text.find(']'));
    text.remove_prefix(address.size());
    consume(text, "]");

    const size_t gap = address.find("::");
    const bool hasGap = gap != address.npos;
    if (hasGap && address.find('.') < gap) return std::nullopt;
    auto head = parseGroups(address.substr(0, gap));
    const auto tail = parseGroups(hasGap ? address.substr(gap + 2) : "");
    if (!head || !tail) return std::nullopt;

    const size_t given = head->size() + tail->size();
    if (hasGap ? given > 2 * kGroupCount : given != 2 * kGroupCount) return std::nullopt;
    // Resizing fills the gap with zeros: for "::1" the head grows from 0 to 14 bytes, then 00 01
    // follows. A gap may also stand for no bytes at all.
    head->resize(2 * kGroupCount - tail->size());
    appendBytes(*head, *tail);
    return head;
}

std::string formatIPv4Address(Bytes bytes) {
    std::string text;
    for (const uint8_t byte : bytes) text += (text.empty() ? "" : ".") + std::to_string(byte);
    return text;
}

std::string formatGroups(std::span<const uint16_t> groups) {
    std::string text;
    for (const uint16_t group : groups) {
        // Four hex digits hold any 16-bit group, so the conversion cannot run out of room.
        char digits[4];
        if (!text.empty()) text += ':';
        text.append(digits, std::to_chars(std::begin(digits), std::end(digits), group, 16).ptr);
    }
    return text;
}

std::string formatIPv6Address(Bytes bytes) {
    std::array<uint16_t, kGroupCount> storage{};
    ByteReader in(bytes);
    for (uint16_t& group : storage) group = in.bigEndian<uint16_t>().value_or(0);
    const std::span<const uint16_t> groups = storage;

    size_t gapStart = 0;
    size_t gapLength = 0;
    for (size_t i = 0, run = 0; i < kGroupCount; ++i) {
        run = groups[i] == 0 ? run + 1 : 0;
        // The strict comparison keeps the first of equally long runs. In 1:0:0:2:0:0:0:3 the
        // longest starts at 4 and has length 3.
        if (run > gapLength) {
            gapLength = run;
            gapStart = i + 1 - run;
        }
    }

    // A single zero group is written out as 0.
    if (gapLength < 2) return formatGroups(groups);
    // Exactly six leading zero groups end in dotted decimal, as in ::1.2.3.4. In ::1 the run is
    // seven long, so it keeps its hex form.
    if (gapStart == 0 && gapLength == 6) return "::" + formatIPv4Address(bytes.last(4));
    if (gapStart == 0 && gapLength == 5 && groups[5] == 0xffff) return "::ffff:" + formatIPv4Address(bytes.last(4));
    return formatGroups(groups.first(gapStart)) + "::" + formatGroups(groups.subspan(gapStart + gapLength));
}

}  // namespace

size_t Sockaddr::setFromPresentation(std::string_view text) {
    std::string_view rest = text;
    auto bytes = parseIPv6Address(rest);
    const AddressFamily parsedFamily = bytes ? AddressFamily::ipv6 : AddressFamily::ipv4;
    // The IPv6 attempt has already eaten into `rest`, so this one starts over from `text`.
    if (!bytes) bytes = parseIPv4Address(rest = text);
    if (!bytes) return 0;

    // Skips to the next digit, because the IPv6 parser leaves the colon before the port. With no
    // digit left, `rest` becomes empty and the port fails.
    rest.remove_prefix(std::min(rest.find_first_of("0123456789"), rest.size()));
    const auto parsedPort = consumeNumber<uint16_t>(rest, 10);
    if (!parsedPort) return 0;

    // Assigned only once address and port have both parsed. The origin stays as it was.
    address_ = {.family = parsedFamily, .port = *parsedPort};
    std::copy(bytes->begin(), bytes->end(), address_.address.begin());
    return text.size() - rest.size();
}

std::string Sockaddr::toPresentation() const {
    switch (family()) {
        case AddressFamily::ipv4: return formatIPv4Address(addressBytes()) + ":" + std::to_string(port());
        // The brackets keep the port's colon apart from those between groups.
        case AddressFamily::ipv6: return "[" + formatIPv6Address(addressBytes()) + "]:" + std::to_string(port());
        case AddressFamily::none: break;
    }
    return {};
}

}  // namespace qf::rtmfp
