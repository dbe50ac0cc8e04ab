#pragma once

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace qf::xmp {

struct XMP_Node;
using OwnedNode = std::unique_ptr<XMP_Node>;

/// The children, or the qualifiers, of one node, in order. It owns them and keeps their `parent` true. A long list is
/// indexed by name, so a node may be renamed only while it is in no list.
class NodeList {
public:
    explicit NodeList(XMP_Node& owner);
    ~NodeList();

    size_t size() const { return nodes_.size(); }
    bool empty() const { return nodes_.empty(); }
    XMP_Node& operator[](size_t position) const { return *nodes_[position]; }
    auto begin() const { return nodes_.begin(); }
    auto end() const { return nodes_.end(); }

    /// The node of that name, or null. Not for array items.
    XMP_Node* find(std::string_view name) const;

    /// Where `node`, which must be in the list, stands.
    size_t positionOf(const XMP_Node& node) const;

    XMP_Node& insert(size_t position, OwnedNode node);
    XMP_Node& append(OwnedNode node);
    /// Appends all nodes of `other`, which is left empty.
    void appendAll(NodeList& other);

    OwnedNode take(size_t position);
    OwnedNode take(const XMP_Node& node);
    std::vector<OwnedNode> takeAll();

    void erase(size_t position, size_t count);
    void clear();

    void swap(size_t a, size_t b) { nodes_[a].swap(nodes_[b]); }

    template <class Predicate>
    void eraseIf(Predicate unwanted) {
        if (std::erase_if(nodes_, [&](const OwnedNode& node) { return unwanted(*node); }) > 0) reindex();
    }

    template <class Less>
    void stableSort(Less less) {
        std::stable_sort(nodes_.begin(), nodes_.end(),
                         [&](const OwnedNode& a, const OwnedNode& b) { return less(*a, *b); });
    }

private:
    class Index;

    void reindex();
    void forget(const XMP_Node& node);

    XMP_Node& owner_;
    std::vector<OwnedNode> nodes_;
    std::unique_ptr<Index> index_;
};

}  // namespace qf::xmp
