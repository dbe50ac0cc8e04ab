// The input is a packet. What is read of it must be a sound tree, and be written as well-formed XML.

#include "fuzz/xmp_checks.h"
#include "xmp/core/initialize.h"

using namespace qf::xmp;
using namespace qf::xmp::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Initialize();
    const auto* text = reinterpret_cast<const char*>(data);
    // The packet is parsed in two pieces, so that tokens get cut at any place. An odd size also
    // turns on strict aliasing: 5 bytes are read as 2 and then 3, with the option on the second
    // call.
    const auto cut = static_cast<uint32_t>(size / 2);
    XMPMeta meta;
    const bool parsed = succeeds([&] {
        meta.ParseFromBuffer(text, cut, kParseMoreBuffers);
        meta.ParseFromBuffer(text + cut, static_cast<uint32_t>(size) - cut, size % 2 ? kParseStrictAliasing : 0);
    });
    if (!parsed) return 0;
    requireSound(meta);

    for (const OptionBits layout : {kCompactLayout, kCanonicalLayout}) {
        std::string packet;
        // A tree that was read may still be refused by the serializer, which skips this layout
        // only.
        if (!succeeds([&] { packet = meta.SerializeToBuffer({layout | kOmitMetaElement}); })) continue;
        XMPMeta copy;
        // Reading the copy may fail for other reasons, so its result is ignored; an error of kind
        // BadXML is what fails the run.
        copy.SetErrorCallback(
            [](Severity, const XMP_Error& error) { return require(error.id != ErrorId::BadXML, "well-formed"), true; },
            0);
        succeeds([&] { copy.ParseFromBuffer(packet.data(), static_cast<uint32_t>(packet.size())); });
    }
    meta.Sort();
    return 0;
}
