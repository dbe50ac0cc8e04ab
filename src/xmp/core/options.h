// The option bits of nodes, and of the calls that set, parse and serialize them.

#pragma once

#include <cstdint>

namespace qf::xmp {

using OptionBits = uint32_t;

// What a node is.
constexpr OptionBits kXMP_PropValueIsURI = 0x2;
constexpr OptionBits kXMP_PropHasQualifiers = 0x10;
constexpr OptionBits kXMP_PropIsQualifier = 0x20;
constexpr OptionBits kXMP_PropHasLang = 0x40;  ///< The first qualifier is xml:lang.
constexpr OptionBits kXMP_PropHasType = 0x80;  ///< Some qualifier is rdf:type.
constexpr OptionBits kXMP_PropValueIsStruct = 0x100;
constexpr OptionBits kXMP_PropValueIsArray = 0x200;
constexpr OptionBits kXMP_PropArrayIsOrdered = 0x400;
constexpr OptionBits kXMP_PropArrayIsAlternate = 0x800;
constexpr OptionBits kXMP_PropArrayIsAltText = 0x1000;
constexpr OptionBits kXMP_SchemaNode = 0x80000000;

// Marks that last only while a packet is parsed.
constexpr OptionBits kXMP_PropIsAlias = 0x10000;
constexpr OptionBits kXMP_PropHasAliases = 0x20000;
constexpr OptionBits kXMP_PropHasRDFValue = 0x10000000;

// Requests to a setter.
constexpr OptionBits kXMP_InsertBeforeItem = 0x4000;
constexpr OptionBits kXMP_InsertAfterItem = 0x8000;
constexpr OptionBits kXMP_DeleteExisting = 0x20000000;

// The complete forms of arrays: each includes the one before.
constexpr OptionBits kUnorderedArray = kXMP_PropValueIsArray;
constexpr OptionBits kOrderedArray = kUnorderedArray | kXMP_PropArrayIsOrdered;
constexpr OptionBits kAlternateArray = kOrderedArray | kXMP_PropArrayIsAlternate;
constexpr OptionBits kAltTextArray = kAlternateArray | kXMP_PropArrayIsAltText;

constexpr OptionBits kArrayFormMask = kAltTextArray;
constexpr OptionBits kCompositeMask = kArrayFormMask | kXMP_PropValueIsStruct;

// Parsing.
constexpr OptionBits kParseRequireMetaElement = 0x1;
constexpr OptionBits kParseMoreBuffers = 0x2;
constexpr OptionBits kParseStrictAliasing = 0x4;

// Encodings. None of these bits means UTF-8.
constexpr OptionBits kXMP_LittleEndian_Bit = 0x1;
constexpr OptionBits kXMP_UTF16_Bit = 0x2;
constexpr OptionBits kXMP_UTF32_Bit = 0x4;

// Serializing.
constexpr OptionBits kOmitPacketWrapper = 0x10;
constexpr OptionBits kReadOnlyPacket = 0x20;
constexpr OptionBits kCompactLayout = 0x40;
constexpr OptionBits kCanonicalLayout = 0x80;  ///< Ignored with `kCompactLayout`.
constexpr OptionBits kThumbnailRoom = 0x100;
constexpr OptionBits kExactPacketLength = 0x200;  ///< The padding argument is the size of the whole packet.
constexpr OptionBits kOmitFormatting = 0x800;
constexpr OptionBits kOmitMetaElement = 0x1000;
constexpr OptionBits kIncludeRDFDigest = 0x2000;

/// Completes the array form in a setter's options, and refuses options that are unknown or contradict each other.
OptionBits VerifySetOptions(OptionBits options, bool hasValue);

}  // namespace qf::xmp
