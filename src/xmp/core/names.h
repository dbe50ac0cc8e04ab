// Checks of XML names. Each throws `BadXPath`, or the error of malformed UTF-8.

#pragma once

#include <string_view>

namespace qf::xmp {

/// A name without a colon, of the characters that XML 1.0 allowed in names before its fifth edition.
void VerifySimpleXMLName(std::string_view name);

/// prefix:local, with a registered prefix.
void VerifyQualName(std::string_view name);

/// The prefix of a qualified name with its colon; empty if it has none.
constexpr std::string_view prefixOf(std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon + 1);
}

}  // namespace qf::xmp
