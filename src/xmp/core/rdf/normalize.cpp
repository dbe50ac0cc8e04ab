/*
 * Reshapes a freshly parsed tree in place. Simple Dublin Core values become arrays first;
 * AliasMover then takes each alias out of its schema and puts it at its actual path, as a whole
 * property or as one item of an array. Repairs of known properties follow, and schemas without
 * properties are removed last.
 */
#include "xmp/core/rdf/normalize.h"

#include "xmp/core/aliases.h"
#include "xmp/core/languages.h"
#include "xmp/core/lookup.h"
#include "xmp/core/rdf/repairs.h"
#include "xmp/core/standard_namespaces.h"

namespace qf::xmp {

namespace {

constexpr std::pair<std::string_view, OptionBits> kDublinCoreArrays[] = {
    {"dc:creator", kOrderedArray},    {"dc:date", kOrderedArray},        {"dc:description", kAltTextArray},
    {"dc:rights", kAltTextArray},     {"dc:title", kAltTextArray},       {"dc:contributor", kUnorderedArray},
    {"dc:language", kUnorderedArray}, {"dc:publisher", kUnorderedArray}, {"dc:relation", kUnorderedArray},
    {"dc:subject", kUnorderedArray},  {"dc:type", kUnorderedArray},
};

/// Turns a simple property that Dublin Core defines as an array into that array.
void repairDublinCoreArray(XMP_Node& property) {
    if (!property.isSimple()) return;
    for (const auto& [name, form] : kDublinCoreArrays) {
        if (property.name != name) continue;
        const bool isEmpty = property.value.empty();
        wrapInArray(property, form);
        // An empty value gives an array without items, not one with an empty item.
        if (isEmpty) property.children.clear();
    }
}

/// Moves the properties that were written under an alias to their actual names. Where both exist, the actual one wins.
class AliasMover {
public:
    AliasMover(XMP_Node& tree, bool strict, GenericErrorCallback& notifier)
        : tree_(tree), strict_(strict), notifier_(notifier) {}

    void moveAll() {
        tree_.options &= ~kXMP_PropHasAliases;
        for (size_t s = 0; s < tree_.children.size();) {
            NodeList& properties = tree_.children[s].children;
            for (size_t p = 0; p < properties.size();) {
                if (properties[p].has(kXMP_PropIsAlias)) {
                    // take closes the gap, so the next property is now at `p` and the index stays.
                    // A property that move adds to this same list has lost its alias flag, so the
                    // loop passes it by and still ends.
                    move(properties.take(p));
                } else {
                    ++p;
                }
            }
            if (properties.empty()) {
                tree_.children.erase(s, 1);
            } else {
                ++s;
            }
        }
    }

private:
    void move(OwnedNode alias) {
        alias->options &= ~kXMP_PropIsAlias;
        const XMP_ExpandedXPath& path = *findAlias(alias->name);
        const XPathStepInfo& step = path[kPropertyStep];
        NodeList& properties = findOrCreateSchemaNode(tree_, path[kSchemaStep].text).children;
        XMP_Node* actual = properties.find(step.text);

        // A path with more than a schema and a property leads to an item. A simple or struct alias
        // becomes that item, while an alias that is itself an array stands for the whole property.
        if (!isTopLevel(path) && !alias->isArray()) {
            XMP_Node& array = actual ? *actual : properties.append(makeNode(step.text, {}, step.arrayForm));
            return moveToItem(std::move(alias), array, step.arrayForm);
        }

        // An alias for an item that is a whole array says more than an actual array without items.
        const bool supersedes = actual && !isTopLevel(path) && actual->children.empty();
        if (actual && !supersedes) return verifySame(*alias, *actual);
        // Read before the erase, which destroys the old node. The alias takes over its place: if
        // the actual property was at index 2, so is the alias.
        const size_t position = actual ? properties.positionOf(*actual) : properties.size();
        if (actual) properties.erase(position, 1);
        // Renamed before the repair, which goes by the actual name. The earlier pass over Dublin
        // Core could not recognize this value under its alias.
        alias->name = step.text;
        repairDublinCoreArray(properties.insert(position, std::move(alias)));
    }

    void moveToItem(OwnedNode alias, XMP_Node& array, OptionBits form) {
        // If the item exists already, the alias is only compared with it and then dropped. That
        // item is x-default in an alt-text array and the first one in any other.
        if (form & kXMP_PropArrayIsAltText) {
            if (const XMP_Node* item = LookupLangItem(array, kDefaultLanguage)) return verifySame(*alias, *item);
        } else if (!array.children.empty()) {
            return verifySame(*alias, array.children[0]);
        }

        // An empty struct cannot hold an item.
        if (!array.isArray()) array.options = (array.options & ~kCompositeMask) | form;
        // Asks the array and not `form`, because an existing empty array keeps its own form, which
        // may differ from the alias's.
        if (array.has(kXMP_PropArrayIsAltText)) {
            if (alias->has(kXMP_PropHasLang)) refuse("Alias to x-default already has a language qualifier");
            alias->addQualifier(makeNode(kLangName, kDefaultLanguage));
        }
        alias->name = kArrayItemName;
        // Only an alt-text array can have items by now, and x-default goes ahead of them.
        array.children.insert(0, std::move(alias));
    }

    /// The two differ in name by nature, and an alt-text item in its language too.
    void verifySame(const XMP_Node& alias, const XMP_Node& actual) {
        // Without strict aliasing a mismatch passes silently and the actual value stays.
        if (strict_ && !haveSameContent(alias, actual)) refuse("Mismatch between alias and base nodes");
    }

    // The number of qualifiers is not compared at this level: an x-default item has an xml:lang
    // that its alias lacks, and startAlike then compares none. Further down, startAlike insists on
    // equal counts.
    static bool haveSameContent(const XMP_Node& a, const XMP_Node& b) {
        if (a.value != b.value || a.children.size() != b.children.size()) return false;
        return startAlike(a.children, b.children) && startAlike(a.qualifiers, b.qualifiers);
    }

    /// Compares as many nodes as the shorter list has.
    static bool startAlike(const NodeList& first, const NodeList& second) {
        for (size_t i = 0; i < std::min(first.size(), second.size()); ++i) {
            const XMP_Node& a = first[i];
            const XMP_Node& b = second[i];
            if (a.name != b.name || a.options != b.options || a.qualifiers.size() != b.qualifiers.size()) return false;
            if (!haveSameContent(a, b)) return false;
        }
        return true;
    }

    void refuse(const char* message) { notifier_.NotifyClient(Severity::operationFatal, {ErrorId::BadXMP, message}); }

    XMP_Node& tree_;
    bool strict_;
    GenericErrorCallback& notifier_;
};

}  // namespace

void normalizeParsedTree(XMPMeta& meta, OptionBits options, GenericErrorCallback& notifier) {
    XMP_Node& tree = meta.tree;
    if (const XMP_Node* schema = FindSchemaNode(tree, kDublinCoreNamespace)) {
        for (const OwnedNode& property : schema->children) repairDublinCoreArray(*property);
    }
    // The arrays have to be in shape before this: moveToItem looks for an existing item among the
    // children, and a dc:creator that is still simple has none to compare.
    if (tree.has(kXMP_PropHasAliases)) AliasMover(tree, options & kParseStrictAliasing, notifier).moveAll();
    repairKnownProperties(meta);
    tree.children.eraseIf([](const XMP_Node& schema) { return schema.children.empty(); });
}

}  // namespace qf::xmp
