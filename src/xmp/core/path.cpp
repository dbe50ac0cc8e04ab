/*
 * Turns the text of a path into a list of steps and builds path texts from parts. ExpandXPath
 * takes the top-level name off the front of a view, then lets takeStep cut off one step after
 * another until nothing remains. Qualifier steps are stored with a leading question mark however
 * they were written, and selector steps keep their brackets and quotes, which SplitNameAndValue
 * later takes apart. The composing functions expand their arguments to check them, so a bad part
 * fails before any text is joined.
 */
#include "xmp/core/path.h"

#include <algorithm>

#include "base/ascii.h"
#include "xmp/core/error.h"
#include "xmp/core/names.h"
#include "xmp/core/namespace_table.h"
#include "xmp/core/node.h"
#include "xmp/core/standard_namespaces.h"

namespace qf::xmp {

namespace {

constexpr size_t kNowhere = std::string_view::npos;
constexpr std::string_view kLastItemStep = "[last()]";

/// The names with which RDF/XML writes its own structure. The reader takes an element or attribute of such a name as
/// part of that structure, never as a property.
constexpr std::string_view kDroppedPropertyName = "iX:changes";

constexpr std::string_view kRDFSyntaxNames[] = {
    "rdf:RDF",      "rdf:Description", "rdf:about", "rdf:ID",    "rdf:nodeID",    "rdf:parseType",       "rdf:resource",
    "rdf:datatype", "rdf:li",          "rdf:value", "rdf:bagID", "rdf:aboutEach", "rdf:aboutEachPrefix",
};

[[noreturn]] void badPath(const char* message) {
    fail(ErrorId::BadXPath, message);
}

std::string_view take(std::string_view& rest, size_t length) {
    // substr limits the length to what is there, so a length of npos takes everything.
    const std::string_view taken = rest.substr(0, length);
    rest.remove_prefix(taken.size());
    return taken;
}

std::string_view takeName(std::string_view& rest) {
    // The delimiter stays in the rest, where it tells takeStep what comes next: dc:subject[1]
    // leaves [1].
    const auto end = std::find_if(rest.begin(), rest.end(), [](char c) { return c == '/' || c == '[' || c == '*'; });
    return take(rest, static_cast<size_t>(end - rest.begin()));
}

/// The top-level name with the schema's registered prefix.
std::string VerifyXPathRoot(std::string_view schemaNS, std::string_view rootName) {
    if (schemaNS.empty()) fail(ErrorId::BadSchema, "Schema namespace URI is required");
    if (rootName.starts_with('?') || rootName.starts_with('@')) badPath("Top level name must not be a qualifier");
    const auto prefix = registeredNamespaces().GetPrefix(schemaNS);
    if (!prefix) fail(ErrorId::BadSchema, "Unregistered schema namespace URI");

    const std::string_view given = prefixOf(rootName);
    const std::string_view local = rootName.substr(given.size());
    // The prefix may be left out. If dc: is registered for the schema, both title and dc:title
    // give dc:title, while another prefix is refused even when it is registered.
    if (!given.empty()) VerifySimpleXMLName(given.substr(0, given.size() - 1));
    VerifySimpleXMLName(local);
    if (!given.empty() && given != *prefix) fail(ErrorId::BadSchema, "Schema namespace URI and prefix mismatch");
    return std::string(*prefix).append(local);
}

/// Checks the name in a field, qualifier or selector step, and answers whether it is a qualifier's.
bool verifyStepName(std::string_view name) {
    if (name.starts_with('@') && name != "@xml:lang") badPath("Only xml:lang allowed with '@'");
    const bool isQualifier = name.starts_with('@') || name.starts_with('?');
    // Unlike the top-level name, a name further down has no schema to supply its prefix, so it
    // must carry a registered one.
    VerifyQualName(name.substr(isQualifier ? 1 : 0));
    return isQualifier;
}

XPathStepInfo takeNamedStep(std::string_view& rest) {
    std::string name(takeName(rest));
    if (name.empty()) badPath("Empty XPath step");
    if (!verifyStepName(name)) return {kXMP_StructFieldStep, std::move(name)};
    // Both @xml:lang and ?xml:lang become ?xml:lang, so later code has one spelling to compare.
    name.front() = '?';
    return {kXMP_QualifierStep, std::move(name)};
}

XPathStepInfo takeIndexStep(std::string_view& rest) {
    // The search starts behind the bracket, where takeArrayStep has already seen a digit. For [12]
    // it stops at 3 and four characters are taken. The number's value is not examined, so [0] gets
    // through.
    const size_t end = rest.find_first_not_of("0123456789", 1);
    if (end == kNowhere || rest[end] != ']') badPath("Missing ']' for integer array index");
    return {kXMP_ArrayIndexStep, std::string(take(rest, end + 1))};
}

/// The position after the quoted text that starts at `start`. Inside it, a doubled quote stands for itself.
size_t endOfQuoted(std::string_view text, size_t start) {
    // A text that ends right after the equals sign gives a null character here, which the next
    // test refuses.
    const char quote = start < text.size() ? text[start] : '\0';
    if (quote != '"' && quote != '\'') badPath("Invalid quote in array selector");
    size_t end = start;
    do {
        end = text.find(quote, end + 1);
        if (end == kNowhere) badPath("No terminating quote for array selector");
    } while (++end < text.size() && text[end] == quote);
    return end;
}

XPathStepInfo takeSelectorStep(std::string_view& rest, size_t equals) {
    // Skipping the quoted text as a whole lets the value contain closing brackets, slashes and
    // equals signs.
    const size_t end = endOfQuoted(rest, equals + 1);
    if (!rest.substr(end).starts_with(']')) badPath("Missing ']' for array index");
    const bool byQualifier = verifyStepName(rest.substr(1, equals - 1));
    std::string text(take(rest, end + 1));
    if (!byQualifier) return {kXMP_FieldSelectorStep, std::move(text)};
    // Position 0 is the bracket, so this replaces the qualifier's own mark, be it @ or ?.
    text[1] = '?';
    return {kXMP_QualSelectorStep, std::move(text)};
}

XPathStepInfo takeArrayStep(std::string_view& rest) {
    if (rest.size() > 1 && ascii::isDigit(rest[1])) return takeIndexStep(rest);
    // Whichever comes first decides: an equals sign means a selector, a closing bracket leaves
    // only [last()].
    const size_t end = rest.find_first_of("]=");
    if (end == kNowhere) badPath("Missing ']' or '=' for array index");
    if (rest[end] == '=') return takeSelectorStep(rest, end);
    if (take(rest, end + 1) != kLastItemStep) badPath("Invalid non-numeric array index");
    return {kXMP_ArrayLastStep, std::string(kLastItemStep)};
}

XPathStepInfo takeStep(std::string_view& rest) {
    if (rest.starts_with('/')) rest.remove_prefix(1);
    if (rest.starts_with('*')) {
        rest.remove_prefix(1);
        if (!rest.starts_with('[')) badPath("Missing '[' after '*'");
    }
    return rest.starts_with('[') ? takeArrayStep(rest) : takeNamedStep(rest);
}

std::string simpleName(std::string_view uri, std::string_view name, const char* complaint) {
    // Expansion also adds the registered prefix, so the composed path has a qualified name even if
    // the caller gave only the local part.
    XMP_ExpandedXPath path = ExpandXPath(uri, name);
    if (!isTopLevel(path)) badPath(complaint);
    return std::move(path[kPropertyStep].text);
}

}  // namespace

XMP_ExpandedXPath ExpandXPath(std::string_view schemaNS, std::string_view propPath) {
    const std::string_view rootName = takeName(propPath);
    if (rootName.empty()) badPath("Empty initial XPath step");

    XMP_ExpandedXPath path;
    path.reserve(propPath.empty() ? 2 : 4);
    path.push_back({kXMP_SchemaStep, std::string(schemaNS)});
    path.push_back({kXMP_StructFieldStep, VerifyXPathRoot(schemaNS, rootName)});
    while (!propPath.empty()) {
        // Tested before a step is added, so the limit includes the schema and property steps.
        if (path.size() == kMostPathSteps) badPath("XPath nesting too deep");
        path.push_back(takeStep(propPath));
    }
    return path;
}

// Expects an expanded path, with the schema step and the property step present. leafOptions
// describe what is to be stored at the last step.
void VerifyWritablePath(const XMP_ExpandedXPath& path, OptionBits leafOptions) {
    // The reader takes the obsolete Dublin Core namespace for the current one, so what is set in it would come back
    // there. A name with the property's prefix is in the schema's namespace, which needs no lookup.
    const bool inObsoleteSchema = path[kSchemaStep].text == kObsoleteDublinCoreNamespace;
    const std::string_view schemaPrefix = prefixOf(path[kPropertyStep].text);
    const auto isObsolete = [&](std::string_view name) {
        if (name.starts_with(schemaPrefix)) return inObsoleteSchema;
        // A prefix that is not registered gives an empty optional, which equals no URI.
        return registeredNamespaces().GetURI(prefixOf(name)) == kObsoleteDublinCoreNamespace;
    };
    for (size_t i = kPropertyStep; i < path.size(); ++i) {
        const XPathStepInfo& step = path[i];
        // Index, last-item and selector steps are passed over. The property itself is stored as a
        // field step, so it is tested too.
        if (step.kind != kXMP_StructFieldStep && step.kind != kXMP_QualifierStep) continue;
        const std::string_view name = std::string_view(step.text).substr(step.kind == kXMP_QualifierStep ? 1 : 0);
        if (std::ranges::find(kRDFSyntaxNames, name) != std::end(kRDFSyntaxNames)) {
            badPath("RDF syntax names can't be properties, fields or qualifiers");
        }
        if (isObsolete(name)) {
            fail(ErrorId::BadSchema, "The obsolete Dublin Core namespace can't hold properties, fields or qualifiers");
        }
        // The reader drops a top-level iX:changes, whatever it holds.
        if (i == kPropertyStep && name == kDroppedPropertyName) badPath("iX:changes can't be a property");
        if (name != kLangName) continue;
        if (step.kind == kXMP_StructFieldStep) badPath("xml:lang can only be a qualifier");
        // A language is written as an attribute, which holds a text and nothing else.
        const bool isLeaf = i + 1 == path.size();
        // With a further step, as in dc:title/?xml:lang/?dc:source, the language would need a
        // qualifier of its own, so the path is refused.
        if (!isLeaf || (leafOptions & kCompositeMask)) badPath("xml:lang qualifier can only hold text");
    }
}

// Relies on the form that takeSelectorStep has checked and does no checks itself. From
// [?xml:lang="en"] the name is xml:lang and the rest is ="en"], with the quote at 1 and its
// partner at 4, which leaves the two characters of en.
Selector SplitNameAndValue(std::string_view step) {
    step.remove_prefix(step.starts_with("[?") ? 2 : 1);
    Selector selector{take(step, step.find('='))};
    const char quote = step[1];
    const std::string_view quoted = step.substr(2, step.rfind(quote) - 2);
    // Steps over the second quote of each pair, so a""b becomes a"b.
    for (size_t i = 0; i < quoted.size(); i += quoted[i] == quote ? 2 : 1) selector.value += quoted[i];
    return selector;
}

std::string ComposeArrayItemPath(std::string_view schemaNS, std::string_view arrayName, int32_t itemIndex) {
    // Called only to throw on a bad path; the result keeps the array's name as the caller wrote
    // it.
    ExpandXPath(schemaNS, arrayName);
    if (itemIndex < kXMP_ArrayLastItem) fail(ErrorId::BadParam, "Array index out of bounds");
    // The least index accepted, written symbolically; those above it are written as numbers, so 3
    // gives [3].
    if (itemIndex == kXMP_ArrayLastItem) return std::string(arrayName).append(kLastItemStep);
    return std::string(arrayName) + '[' + std::to_string(itemIndex) + ']';
}

std::string ComposeStructFieldPath(std::string_view schemaNS, std::string_view structName, std::string_view fieldNS,
                                   std::string_view fieldName) {
    ExpandXPath(schemaNS, structName);
    return std::string(structName) + '/' + simpleName(fieldNS, fieldName, "The fieldName must be simple");
}

std::string ComposeQualifierPath(std::string_view schemaNS, std::string_view propName, std::string_view qualNS,
                                 std::string_view qualName) {
    ExpandXPath(schemaNS, propName);
    // The question mark is added here, so qualName must come without one: a leading ? or @ is
    // refused during expansion.
    return std::string(propName) + "/?" + simpleName(qualNS, qualName, "The qualifier name must be simple");
}

}  // namespace qf::xmp
