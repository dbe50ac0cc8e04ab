// What `XMPMeta` does with its tree as a whole.

#include "xmp/core/meta.h"

#include <cstring>
#include <tuple>

#include "xmp/core/languages.h"
#include "xmp/core/rdf/packet_parser.h"
#include "xmp/core/unicode.h"

namespace qf::xmp {

namespace {

bool inNameOrder(const XMP_Node& a, const XMP_Node& b) {
    const auto key = [](const XMP_Node& node) {
        // False sorts before true, so kLangName comes first, kTypeName second and the other names
        // follow in byte order.
        return std::tuple(node.name != kLangName, node.name != kTypeName, std::string_view(node.name));
    };
    return key(a) < key(b);
}

/// Simple nodes by value, then the others by form.
bool inValueOrder(const XMP_Node& a, const XMP_Node& b) {
    if (a.isSimple() && b.isSimple()) return a.value < b.value;
    // A simple node has no bit of the mask set, so its 0 puts it ahead of any composite one.
    return (a.options & kCompositeMask) < (b.options & kCompositeMask);
}

/// The default item, then by language, then the items without one.
bool inLanguageOrder(const XMP_Node& a, const XMP_Node& b) {
    const auto key = [](const XMP_Node& item) {
        const std::string* language = item.language();
        const std::string_view tag = language ? *language : std::string_view();
        // The first element puts items without a language last. Among the rest, x-default has
        // false in second place and so precedes, say, de and en-US.
        return std::tuple(language == nullptr, tag != kDefaultLanguage, tag);
    };
    return key(a) < key(b);
}

void sortWithin(XMP_Node& node) {
    node.qualifiers.stableSort(inNameOrder);
    // An ordered array that is not alt-text matches no branch and keeps its order, as its sequence
    // carries meaning. Its items are still sorted within. The sorts are stable, so nodes with
    // equal keys stay as they were.
    if (node.has(kXMP_SchemaNode | kXMP_PropValueIsStruct)) {
        node.children.stableSort(inNameOrder);
    } else if (!node.has(kXMP_PropArrayIsOrdered)) {
        node.children.stableSort(inValueOrder);  // An unordered array, or the root, whose schemas go by prefix.
    } else if (node.has(kXMP_PropArrayIsAltText)) {
        node.children.stableSort(inLanguageOrder);
    }
    for (const OwnedNode& qualifier : node.qualifiers) sortWithin(*qualifier);
    for (const OwnedNode& child : node.children) sortWithin(*child);
}

}  // namespace

XMPMeta::XMPMeta() = default;

XMPMeta::~XMPMeta() = default;

void XMPMeta::SetObjectName(Text name) {
    // Runs through the whole name before it is assigned, so that a throw from takeCodePoint leaves
    // the old name in place.
    for (Text rest = name; !rest.empty();) takeCodePoint(rest);
    tree.name = name;
}

void XMPMeta::Sort() {
    sortWithin(tree);
}

void XMPMeta::Erase() {
    // Drops buffers already fed in an unfinished series, so the next ParseFromBuffer starts a new
    // one.
    parser_.reset();
    tree.ClearNode();
}

void XMPMeta::Clone(XMPMeta* target, OptionBits options) const {
    if (!target) fail(ErrorId::BadParam, "Null clone pointer");
    if (options != 0) fail(ErrorId::BadOptions, "No options are defined yet");
    // Must come before Erase, which would otherwise empty the very tree that is to be copied.
    if (target == this) return;

    target->Erase();
    target->tree.options = tree.options;
    target->tree.name = tree.name;
    target->tree.value = tree.value;
    // The copy includes the count of problems already reported, so the target goes on from there.
    target->errorCallback_ = errorCallback_;
    CloneOffspring(tree, target->tree);
}

void XMPMeta::SetErrorCallback(GenericErrorCallback::Client client, uint32_t limit) {
    errorCallback_ = GenericErrorCallback(std::move(client), limit);
}

void XMPMeta::ParseFromBuffer(const char* buffer, uint32_t size, OptionBits options) {
    // Null with size 0 is accepted, which lets a caller end a series without more bytes.
    if (!buffer && size != 0) fail(ErrorId::BadParam, "Null parse buffer");
    const Text bytes(buffer, size == kZeroTerminated ? std::strlen(buffer) : size);
    const bool last = !(options & kParseMoreBuffers);

    // Held here, the parser goes with any failure.
    std::unique_ptr<PacketParser> parser = std::move(parser_);
    if (!parser) {
        // No parser means that a new series begins, and the old content goes before the first
        // bytes are read. If these are empty and also the last, the result is an empty object, not
        // an error.
        tree.ClearNode();
        if (bytes.empty() && last) return;
        parser = std::make_unique<PacketParser>(errorCallback_);
    }
    parser->feed(bytes, last);
    if (last) {
        // The tree is filled only once the last buffer is in; until then it stays empty unless
        // other calls add to it.
        parser->readInto(*this, options);
    } else {
        // Handed back only after feed has succeeded, so after a failure the next call starts with
        // a fresh parser.
        parser_ = std::move(parser);
    }
}

}  // namespace qf::xmp
