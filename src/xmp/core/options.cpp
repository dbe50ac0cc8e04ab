/*
 * Fills in the array bits that a more specific form implies, then refuses unknown or conflicting
 * options; the filling must come first, because the later tests rely on complete forms.
 */
#include "xmp/core/options.h"

#include "xmp/core/error.h"

namespace qf::xmp {

OptionBits VerifySetOptions(OptionBits options, bool hasValue) {
    // The alt-text bit alone, 0x1000, becomes 0x1E00.
    if (options & kXMP_PropArrayIsAltText) options |= kAltTextArray;
    if (options & kXMP_PropArrayIsAlternate) options |= kAlternateArray;
    if (options & kXMP_PropArrayIsOrdered) options |= kOrderedArray;

    // The two insert requests are outside this mask, so options that still carry them are refused.
    if (options & ~(kXMP_PropValueIsURI | kCompositeMask | kXMP_DeleteExisting)) {
        fail(ErrorId::BadOptions, "Unrecognized option flags");
    }
    if ((options & kXMP_PropValueIsStruct) && (options & kXMP_PropValueIsArray)) {
        fail(ErrorId::BadOptions, "IsStruct and IsArray options are mutually exclusive");
    }
    if (options & kCompositeMask) {
        if (options & kXMP_PropValueIsURI) fail(ErrorId::BadOptions, "Structs and arrays can't have \"value\" options");
        if (hasValue) fail(ErrorId::BadOptions, "Structs and arrays can't have string values");
    }
    return options;
}

}  // namespace qf::xmp
