#include "xmp/core/node_list.h"

#include <unordered_map>
#include <utility>

#include "xmp/core/node.h"

namespace qf::xmp {

namespace {

/// Up to this length a scan is as quick as a hash table.
constexpr size_t kLongestUnindexed = 48;

}  // namespace

/// Several nodes may share a name: a packet can repeat rdf:value, or spell one qualifier in two ways.
class NodeList::Index : public std::unordered_multimap<std::string_view, XMP_Node*> {};

NodeList::NodeList(XMP_Node& owner) : owner_(owner) {}

NodeList::~NodeList() = default;

XMP_Node* NodeList::find(std::string_view name) const {
    if (index_) {
        const auto found = index_->find(name);
        return found == index_->end() ? nullptr : found->second;
    }
    for (const OwnedNode& node : nodes_) {
        if (node->name == name) return node.get();
    }
    return nullptr;
}

size_t NodeList::positionOf(const XMP_Node& node) const {
    size_t position = nodes_.size() - 1;
    while (nodes_[position].get() != &node) --position;
    return position;
}

XMP_Node& NodeList::insert(size_t position, OwnedNode node) {
    XMP_Node& added = **nodes_.insert(nodes_.begin() + static_cast<ptrdiff_t>(position), std::move(node));
    added.parent = &owner_;
    if (nodes_.size() <= kLongestUnindexed && !index_) return added;
    if (added.isArrayItem()) return added;

    // Should memory run out here, the list is left without an index, never with an incomplete one.
    if (auto index = std::move(index_)) {
        index->emplace(added.name, &added);
        index_ = std::move(index);
    } else {
        reindex();
    }
    return added;
}

XMP_Node& NodeList::append(OwnedNode node) {
    return insert(nodes_.size(), std::move(node));
}

void NodeList::appendAll(NodeList& other) {
    if (!empty()) {
        for (OwnedNode& node : other.takeAll()) append(std::move(node));
        return;
    }
    // The index comes along: a packet can have one long list handed up through a thousand levels.
    nodes_.swap(other.nodes_);
    index_.swap(other.index_);
    for (const OwnedNode& node : nodes_) node->parent = &owner_;
}

OwnedNode NodeList::take(size_t position) {
    OwnedNode node = std::move(nodes_[position]);
    nodes_.erase(nodes_.begin() + static_cast<ptrdiff_t>(position));
    forget(*node);
    return node;
}

OwnedNode NodeList::take(const XMP_Node& node) {
    return take(positionOf(node));
}

std::vector<OwnedNode> NodeList::takeAll() {
    index_.reset();
    return std::exchange(nodes_, {});
}

void NodeList::erase(size_t position, size_t count) {
    for (size_t i = 0; i < count; ++i) forget(*nodes_[position + i]);
    const auto first = nodes_.begin() + static_cast<ptrdiff_t>(position);
    nodes_.erase(first, first + static_cast<ptrdiff_t>(count));
}

void NodeList::clear() {
    index_.reset();
    nodes_.clear();
}

void NodeList::reindex() {
    index_.reset();
    if (nodes_.size() <= kLongestUnindexed) return;
    auto index = std::make_unique<Index>();
    index->reserve(2 * nodes_.size());
    for (const OwnedNode& node : nodes_) {
        if (!node->isArrayItem()) index->emplace(node->name, node.get());
    }
    index_ = std::move(index);
}

void NodeList::forget(const XMP_Node& node) {
    if (!index_) return;
    const auto [first, last] = index_->equal_range(node.name);
    const auto entry = std::find_if(first, last, [&](const auto& candidate) { return candidate.second == &node; });
    if (entry != last) index_->erase(entry);
}

}  // namespace qf::xmp
