// The namespaces that are known from the start. Their URIs are wire constants: files depend on every byte.
// Add a row only from its published schema. A wrong URI takes the prefix away from the true one, whereas a namespace
// without a row is simply registered when it is first met.

#pragma once

#include <string_view>

namespace qf::xmp {

struct StandardNamespace {
    std::string_view prefix;
    std::string_view uri;
};

inline constexpr StandardNamespace kStandardNamespaces[] = {
    {"xml", "http://www.w3.org/XML/1998/namespace"},
    {"rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"xmp", "http://ns.adobe.com/xap/1.0/"},
    {"pdf", "http://ns.adobe.com/pdf/1.3/"},
    {"vxEdit", "http://ns.vexor.example/edit/1.0/"},
    {"exif", "http://ns.adobe.com/exif/1.0/"},
    {"aux", "http://ns.adobe.com/exif/1.0/aux/"},
    {"exifEX", "http://cipa.jp/exif/1.0/"},
    {"tiff", "http://ns.adobe.com/tiff/1.0/"},
    {"png", "http://ns.adobe.com/png/1.0/"},
    {"vxRaw", "http://ns.vexor.example/raw/1.0/"},
    {"vxStock", "http://ns.vexor.example/stock/1.0/"},
    {"xmpRights", "http://ns.adobe.com/xap/1.0/rights/"},
    {"xmpMM", "http://ns.adobe.com/xap/1.0/mm/"},
    {"xmpBJ", "http://ns.adobe.com/xap/1.0/bj/"},
    {"xmpNote", "http://ns.adobe.com/xmp/note/"},
    {"xmpDM", "http://ns.adobe.com/xmp/1.0/DynamicMedia/"},
    {"xmpTPg", "http://ns.adobe.com/xap/1.0/t/pg/"},
    {"xmpG", "http://ns.adobe.com/xap/1.0/g/"},
    {"xmpGImg", "http://ns.adobe.com/xap/1.0/g/img/"},
    {"stFnt", "http://ns.adobe.com/xap/1.0/sType/Font#"},
    {"stDim", "http://ns.adobe.com/xap/1.0/sType/Dimensions#"},
    {"stEvt", "http://ns.adobe.com/xap/1.0/sType/ResourceEvent#"},
    {"stRef", "http://ns.adobe.com/xap/1.0/sType/ResourceRef#"},
    {"stVer", "http://ns.adobe.com/xap/1.0/sType/Version#"},
    {"stJob", "http://ns.adobe.com/xap/1.0/sType/Job#"},
    {"xmpidq", "http://ns.adobe.com/xmp/Identifier/qual/1.0/"},
    {"Iptc4xmpCore", "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/"},
    {"Iptc4xmpExt", "http://iptc.org/std/Iptc4xmpExt/2008-02-29/"},
    {"plus", "http://ns.useplus.org/ldf/xmp/1.0/"},
    {"pdfaSchema", "http://www.aiim.org/pdfa/ns/schema#"},
    {"pdfaProperty", "http://www.aiim.org/pdfa/ns/property#"},
    {"pdfaType", "http://www.aiim.org/pdfa/ns/type#"},
    {"pdfaField", "http://www.aiim.org/pdfa/ns/field#"},
    {"pdfaid", "http://www.aiim.org/pdfa/ns/id/"},
    {"pdfaExtension", "http://www.aiim.org/pdfa/ns/extension/"},
    {"pdfx", "http://ns.adobe.com/pdfx/1.3/"},
    {"pdfxid", "http://www.npes.org/pdfx/ns/id/"},
    {"x", "adobe:ns:meta/"},
    {"iX", "http://ns.adobe.com/iX/1.0/"},
};

/// The URI of a standard prefix; empty for any other.
constexpr std::string_view standardURI(std::string_view prefix) {
    for (const StandardNamespace& row : kStandardNamespaces) {
        if (row.prefix == prefix) return row.uri;
    }
    return {};
}

constexpr std::string_view kRDFNamespace = standardURI("rdf");
constexpr std::string_view kMetaNamespace = standardURI("x");
constexpr std::string_view kDublinCoreNamespace = standardURI("dc");
constexpr std::string_view kBasicNamespace = standardURI("xmp");
constexpr std::string_view kExifNamespace = standardURI("exif");
constexpr std::string_view kRightsNamespace = standardURI("xmpRights");
constexpr std::string_view kMediaManagementNamespace = standardURI("xmpMM");
constexpr std::string_view kDynamicMediaNamespace = standardURI("xmpDM");

/// What early producers wrote for Dublin Core. It is read as the current namespace.
constexpr std::string_view kObsoleteDublinCoreNamespace = "http://purl.org/dc/1.1/";

}  // namespace qf::xmp
