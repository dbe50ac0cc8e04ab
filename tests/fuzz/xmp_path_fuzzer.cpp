// Each line of the input is a letter that chooses an operation, a path, and after a tab a value. An operation that
// fails must change nothing, and what the operations make must be writable.

#include "fuzz/xmp_checks.h"
#include "xmp/core/standard_namespaces.h"
#include "xmp/glue/glue.h"

using namespace qf::xmp;
using namespace qf::xmp::fuzz;

namespace {

// Cuts off the text before the separator and drops the separator as well: "sa\tb" gives "sa" and
// leaves "b". Without a separator it takes everything, and the minimum keeps remove_prefix within
// the text.
Text takeUpTo(Text& rest, char separator) {
    const Text taken = rest.substr(0, rest.find(separator));
    rest.remove_prefix(std::min(taken.size() + 1, rest.size()));
    return taken;
}

// A path that starts with "pdf:" belongs to the PDF namespace, any other to Dublin Core. A letter
// without a case of its own deletes the property, so every non-empty command does something.
XMPGlueResult<> apply(XMPMeta& meta, char operation, Text path, Text value) {
    const PropertyName name{path.starts_with("pdf:") ? standardURI("pdf") : kDublinCoreNamespace, path};
    const std::string values[] = {"first", std::string(value)};
    switch (operation) {
        case 's': return XMPGlue_SetProperty(meta, name, value);
        case 'r': return XMPGlue_SetProperty(meta, name, value, Existing::replace);
        case 'f': return XMPGlue_SetStructField(meta, name, {kDublinCoreNamespace, "f"}, value, Existing::replace);
        case 'a': return XMPGlue_AppendArrayItem(meta, name, kOrderedArray, value, 0);
        case 'l': return XMPGlue_SetArray(meta, name, kUnorderedArray, values);
        case 't': return XMPGlue_SetLocalizedText(meta, name, {"en", value}, value);
        case 'u': return XMPGlue_DeleteLocalizedText(meta, name, {"", value});
        default: return XMPGlue_DeleteProperty(meta, name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XMPGlue_Initialize().orThrow();
    XMPMeta meta;
    // takeUpTo removes at least one character from a text that isn't empty, so the loop comes to
    // an end.
    for (Text rest(reinterpret_cast<const char*>(data), size); !rest.empty();) {
        Text line = takeUpTo(rest, '\n');
        // After this `line` holds just the value, which is empty if there was no tab.
        const Text command = takeUpTo(line, '\t');
        if (command.empty()) continue;
        // The dump has to be taken before the operation, as it is what a failed one is compared
        // with.
        const std::string before = dump(meta);
        if (apply(meta, command.front(), command.substr(1), line).error) require(dump(meta) == before, "unchanged");
        requireSound(meta);
        // This stricter check holds here because the tree is built by setters alone and never
        // parsed from a packet.
        requireLangItems(meta.tree);
    }
    require(succeeds([&] { meta.SerializeToBuffer(); }), "what setters make can be written");
    return 0;
}
