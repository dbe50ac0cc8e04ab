/*
 * Tests names one code point at a time against two tables of ranges, one for characters that may
 * stand anywhere and one for those that may only follow the first. The check of qualified names
 * splits at the first colon, puts both halves through the simple check and then asks the shared
 * namespace table for the prefix, so a prefix must be registered before names that use it are
 * verified.
 */
#include "xmp/core/names.h"

#include <algorithm>
#include <span>

#include "xmp/core/error.h"
#include "xmp/core/namespace_table.h"
#include "xmp/core/unicode.h"

namespace qf::xmp {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

constexpr Range kStartCharacters[] = {{'a', 'z'},       {'A', 'Z'},       {'_', '_'},        {0xC0, 0xD6},
                                      {0xD8, 0xF6},     {0xF8, 0x2FF},    {0x370, 0x37D},    {0x37F, 0x1FFF},
                                      {0x200C, 0x200D}, {0x2070, 0x218F}, {0x2C00, 0x2FEF},  {0x3001, 0xD7FF},
                                      {0xF900, 0xFDCF}, {0xFDF0, 0xFFFD}, {0x10000, 0xEFFFF}};
constexpr Range kLaterCharacters[] = {{'0', '9'}, {'-', '.'}, {0xB7, 0xB7}, {0x300, 0x36F}, {0x203F, 0x2040}};

bool isAmong(std::span<const Range> ranges, char32_t c) {
    return std::any_of(ranges.begin(), ranges.end(), [c](Range range) { return c >= range.first && c <= range.last; });
}

}  // namespace

void VerifySimpleXMLName(std::string_view name) {
    if (name.empty()) fail(ErrorId::BadXPath, "Empty XML name");
    // The loop ends only because takeCodePoint shortens the view that it is given.
    for (bool first = true; !name.empty(); first = false) {
        const char32_t c = takeCodePoint(name);
        // Digits, hyphens and the like pass from the second character on: a-1 is accepted, 1a is
        // refused.
        const bool allowed = isAmong(kStartCharacters, c) || (!first && isAmong(kLaterCharacters, c));
        if (!allowed) fail(ErrorId::BadXPath, "Bad XML name");
    }
}

void VerifyQualName(std::string_view name) {
    if (name.empty()) fail(ErrorId::BadXPath, "Empty qualified name");
    const size_t colon = name.find(':');
    if (colon == 0 || colon == std::string_view::npos) fail(ErrorId::BadXPath, "Ill-formed qualified name");
    VerifySimpleXMLName(name.substr(0, colon));
    // A second colon lands in this half and is refused there, since neither table holds it: a:b:c
    // is split into a and b:c.
    VerifySimpleXMLName(name.substr(colon + 1));
    if (!registeredNamespaces().GetURI(name.substr(0, colon))) {
        fail(ErrorId::BadXPath, "Unknown namespace prefix for qualified name");
    }
}

}  // namespace qf::xmp
