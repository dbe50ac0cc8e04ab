#pragma once

#include <optional>
#include <span>

#include "base/ref.h"
#include "xmp/core/error.h"
#include "xmp/core/lock.h"
#include "xmp/core/node.h"
#include "xmp/core/path.h"

namespace qf::xmp {

class PacketParser;

/// With this size, `ParseFromBuffer` reads up to the first zero byte.
constexpr uint32_t kZeroTerminated = 0xFFFFFFFF;

struct SerializeFormat {
    OptionBits options = 0;
    /// In bytes. 0 means 2048 characters.
    uint32_t padding = 0;
    /// Empty means a line feed.
    std::string_view newline;
    /// Empty means one space in the compact layout, otherwise three.
    std::string_view indent;
    int32_t baseIndent = 0;
};

/// One document's metadata. It takes no lock itself: whoever shares an object holds `lock` around each call, for
/// writing unless the call is const, as the glue does.
///
/// Texts are UTF-8. A property is named by the URI of its schema and a path. Getters return the node, or null when it
/// is absent; it is valid until the object changes. Failures are thrown as `XMP_Error`, and a setter that fails leaves
/// the object as it was. Deleting what is absent does nothing.
class XMPMeta : public RefCounted<XMPMeta> {
public:
    using Text = std::string_view;
    /// No value makes, or empties, a struct or an array.
    using Value = std::optional<std::string_view>;

    XMPMeta();
    ~XMPMeta();

    const XMP_Node* GetProperty(Text schemaNS, Text propPath) const;
    const XMP_Node* GetArrayItem(Text schemaNS, Text arrayName, int32_t itemIndex) const;
    const XMP_Node* GetStructField(Text schemaNS, Text structName, Text fieldNS, Text fieldName) const;
    const XMP_Node* GetQualifier(Text schemaNS, Text propName, Text qualNS, Text qualName) const;
    std::optional<bool> GetProperty_Bool(Text schemaNS, Text propPath) const;
    std::optional<int64_t> GetProperty_Int64(Text schemaNS, Text propPath) const;
    bool DoesPropertyExist(Text schemaNS, Text propPath) const { return GetProperty(schemaNS, propPath) != nullptr; }
    uint32_t CountArrayItems(Text schemaNS, Text arrayName) const;

    void SetProperty(Text schemaNS, Text propPath, Value value, OptionBits options = 0);
    /// One past the end appends; `kXMP_InsertBeforeItem` and `kXMP_InsertAfterItem` add an item beside the one named.
    void SetArrayItem(Text schemaNS, Text arrayName, int32_t itemIndex, Value value, OptionBits options = 0);
    /// `arrayOptions` is the form that an absent array is created with.
    void AppendArrayItem(Text schemaNS, Text arrayName, OptionBits arrayOptions, Value value, OptionBits options = 0);
    /// `AppendArrayItem` for each of `values`, or for none of them.
    void appendArrayItems(Text schemaNS, Text arrayName, OptionBits arrayOptions, std::span<const std::string> values);
    void SetStructField(Text schemaNS, Text structName, Text fieldNS, Text fieldName, Value value);
    void SetQualifier(Text schemaNS, Text propName, Text qualNS, Text qualName, Value value, OptionBits options = 0);

    void DeleteProperty(Text schemaNS, Text propPath);
    void DeleteArrayItem(Text schemaNS, Text arrayName, int32_t itemIndex);
    void DeleteStructField(Text schemaNS, Text structName, Text fieldNS, Text fieldName);
    void DeleteQualifier(Text schemaNS, Text propName, Text qualNS, Text qualName);

    /// The item in the specific language, else in a variant of the generic one, else the default, else the first.
    const XMP_Node* GetLocalizedText(Text schemaNS, Text altTextName, Text genericLang, Text specificLang) const;
    /// The "x-default" item and an item with the same text are changed, and deleted, together.
    void SetLocalizedText(Text schemaNS, Text altTextName, Text genericLang, Text specificLang, Text value);
    void DeleteLocalizedText(Text schemaNS, Text altTextName, Text genericLang, Text specificLang);

    /// The name is a packet's rdf:about.
    Text GetObjectName() const { return tree.name; }
    void SetObjectName(Text name);

    /// Puts everything whose order carries no meaning into a canonical order.
    void Sort();
    /// Empties the object and abandons a parse under way. The error callback stays.
    void Erase();
    void Clone(XMPMeta* target, OptionBits options = 0) const;

    /// Writes a readable picture of the tree, piece by piece, until `output` returns other than 0. Returns that status.
    int DumpObject(const std::function<int(Text)>& output) const;

    /// Replaces the content with a packet in any Unicode form. Damage is reported to the error callback and stepped
    /// over. After a failure the tree holds what had been read.
    void ParseFromBuffer(const char* buffer, uint32_t size, OptionBits options = 0);
    /// Not const: it moves "x-default" items to the front.
    std::string SerializeToBuffer(const SerializeFormat& requested = {});

    void SetErrorCallback(GenericErrorCallback::Client client, uint32_t limit);
    void ResetErrorCallbackLimit(uint32_t limit) { errorCallback_.ResetLimit(limit); }

    mutable XMPReadWriteLock lock;
    XMP_Node tree;

private:
    GenericErrorCallback errorCallback_;
    /// Lives from the first buffer of a packet to the last.
    std::unique_ptr<PacketParser> parser_;
};

}  // namespace qf::xmp
