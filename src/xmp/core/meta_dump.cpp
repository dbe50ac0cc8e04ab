// A readable picture of a tree, which also points out what breaks the tree's rules.

#include <cstdio>

#include "base/bytes.h"
#include "xmp/core/meta.h"

namespace qf::xmp {

namespace {

// Turns a metadata tree into indented text and hands it piece by piece to a caller's function.
// `DumpObject` wraps that function in a `Dumper`, which walks from the root through the schemas to
// properties, qualifiers and children, while `describe` makes the line of each property, item,
// field or qualifier. The walk only reads: where a node breaks a rule of the tree, a warning
// marked with two asterisks is written and the walk goes on. The first status other than 0
// silences all later output and becomes the result.
constexpr const char* kBitLabels[32] = {
    "?0",       "URI",        "?2",         "?3",    "hasQual",   "isQual",    "hasLang",  "hasType",
    "isStruct", "isArray",    "isOrdered",  "isAlt", "isLangAlt", "isCompact", "-BEFORE-", "-AFTER-",
    "isAlias",  "hasAliases", "isInternal", "?19",   "isStable",  "isDerived", "isStale",  "?23",
    "?24",      "?25",        "?26",        "?27",   "-COMMAS-",  "?29",       "?30",      "schema"};

constexpr size_t kIndentWidth = 3;
constexpr size_t kPropertyLevel = 2;
constexpr size_t kStrayQualifierLevel = 3;

std::string DumpNodeOptions(OptionBits options) {
    if (options == 0) return "(0x0)";
    char number[16];
    // The longest result, with eight digits, takes 13 characters and the closing zero, so 16 are
    // enough.
    std::snprintf(number, sizeof number, "(0x%X :", options);
    std::string text = number;
    // Runs from the highest bit down, in the order of the digits: 0x600 gives "(0x600 : isOrdered
    // isArray)".
    for (size_t bit = std::size(kBitLabels); bit-- > 0;) {
        if (options >> bit & 1) text.append(" ").append(kBitLabels[bit]);
    }
    return text + ')';
}

/// The text with each run of unprintable bytes in hexadecimal, as in "caf<C3 A9>".
std::string DumpClearString(std::string_view text) {
    std::string clear;
    bool inRun = false;
    for (const uint8_t& byte : asBytes(text)) {
        // Tabs and line feeds pass through as they are, so a value with line feeds spreads over
        // several lines of the dump.
        const bool hidden = byte >= 0x80 || (byte < 0x20 && byte != '\t' && byte != '\n');
        if (hidden) {
            clear.append(inRun ? " " : "<").append(toHex({&byte, 1}, LetterCase::upper));
        } else {
            clear.append(inRun ? ">" : "") += static_cast<char>(byte);
        }
        // Remembers whether a bracket is open: the next hidden byte then adds a space instead of
        // "<", and the next printable one closes the bracket first. A run that reaches the end of
        // the text is closed by the return below.
        inRun = hidden;
    }
    return inRun ? clear + '>' : clear;
}

std::string quoted(std::string_view text) {
    return '"' + DumpClearString(text) + '"';
}

/// The line of a node. `index` is 0 for all but array items.
std::string describe(const XMP_Node& node, size_t level, size_t index) {
    std::string line(level * kIndentWidth, ' ');
    if (index != 0) {
        line += '[' + std::to_string(index) + ']';
    } else {
        line += (node.has(kXMP_PropIsQualifier) ? "? " : "") + DumpClearString(node.name);
    }
    if (node.isSimple()) line += " = " + quoted(node.value);
    if (node.options != 0) line += "  " + DumpNodeOptions(node.options);

    if (node.has(kXMP_PropHasLang) && !node.language()) line += "  ** bad lang flag **";
    if (node.isSimple() && !node.children.empty()) line += "  ** bad children **";
    // The form bits, such as ordered or alternate, belong to arrays alone, and no node may be an
    // array and a struct at once.
    if (node.isArray() ? node.isStruct() : node.has(kArrayFormMask)) line += "  ** bad comp flags **";
    return line + '\n';
}

class Dumper {
public:
    explicit Dumper(const std::function<int(std::string_view)>& output) : output_(output) {}

    int dump(const XMP_Node& root) {
        write("Dumping XMPMeta object " + quoted(root.name) + "  " + DumpNodeOptions(root.options) + '\n');
        if (!root.value.empty()) write("** bad root value **  " + quoted(root.value) + '\n');
        dumpStrayQualifiers(root, "** bad root qualifiers **\n");
        for (const OwnedNode& schema : root.children) dumpSchema(*schema);
        return status_;
    }

private:
    void write(std::string_view text) {
        // The status sticks: after the first refusal `output_` is not called again, so callers
        // need not test the result of each write.
        if (status_ == 0) status_ = output_(text);
    }

    void warnIf(bool broken, std::string_view warning) {
        if (broken) write(warning);
    }

    void dumpStrayQualifiers(const XMP_Node& node, std::string_view warning) {
        warnIf(!node.qualifiers.empty(), warning);
        for (const OwnedNode& qualifier : node.qualifiers) dumpProperty(*qualifier, kStrayQualifierLevel, 0);
    }

    void dumpSchema(const XMP_Node& schema) {
        write("\n   " + DumpClearString(schema.value) + "  " + DumpClearString(schema.name) + "  " +
              DumpNodeOptions(schema.options) + '\n');
        warnIf(!schema.has(kXMP_SchemaNode), "** bad schema options **\n");
        dumpStrayQualifiers(schema, "** bad schema qualifiers **\n");
        for (const OwnedNode& property : schema.children) dumpProperty(*property, kPropertyLevel, 0);
    }

    void dumpProperty(const XMP_Node& node, size_t level, size_t index) {
        // Spares the walk through a whole subtree once the output has stopped.
        if (status_ != 0) return;
        write(describe(node, level, index));
        for (size_t i = 0; i < node.qualifiers.size(); ++i) {
            const XMP_Node& qualifier = node.qualifiers[i];
            // The warnings that end in an arrow have no line feed, so the line of the node they
            // are about follows on the same line.
            warnIf(qualifier.parent != &node, "** bad parent link => ");
            warnIf(qualifier.isArrayItem(), "** bad qual name => ");
            warnIf(!qualifier.has(kXMP_PropIsQualifier), "** bad qual flag => ");
            // A language qualifier has to be the first one, and its owner has to carry the flag
            // that announces it.
            warnIf(qualifier.name == kLangName && (i != 0 || !node.has(kXMP_PropHasLang)), "** bad lang qual => ");
            // Qualifiers go two levels deeper and children one, which tells them apart: under a
            // property indented by 6 spaces they start at 12 and 9.
            dumpProperty(qualifier, level + 2, 0);
        }
        for (size_t i = 0; i < node.children.size(); ++i) {
            const XMP_Node& child = node.children[i];
            warnIf(child.parent != &node, "** bad parent link => ");
            warnIf(child.has(kXMP_PropIsQualifier), "** bad qual flag => ");
            warnIf(node.isArray() && !child.isArrayItem(), "** bad item name => ");
            warnIf(!node.isArray() && child.isArrayItem(), "** bad field name => ");
            // Items count from 1, as in paths, which leaves 0 free to mean that the node is shown
            // by its name.
            dumpProperty(child, level + 1, node.isArray() ? i + 1 : 0);
        }
    }

    // Only a reference, so the function must outlive the `Dumper`; in `DumpObject` both last for
    // the whole call.
    const std::function<int(std::string_view)>& output_;
    int status_ = 0;
};

}  // namespace

int XMPMeta::DumpObject(const std::function<int(Text)>& output) const {
    return Dumper(output).dump(tree);
}

}  // namespace qf::xmp
