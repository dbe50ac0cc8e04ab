#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace qf::rtmfp {

/// Names an entry of a `List` for as long as it is there.
using Node = uint32_t;

/// Before the first entry and after the last; never an entry itself.
constexpr Node kNoNode = 0;

/// A doubly linked list whose entries have small, stable numbers from 2 up. The number that was freed first is reused
/// first. Peers see these numbers as session and flow IDs.
template <class T>
class List {
public:
    using value_type = T;

    struct Iterator {
        const T& operator*() const { return *list->slots_[node].value; }
        void operator++() { node = list->next(node); }
        bool operator==(const Iterator&) const = default;

        const List* list;
        Node node;
    };

    Iterator begin() const { return {this, first()}; }
    Iterator end() const { return {this, kNoNode}; }

    size_t count() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    bool contains(Node node) const { return node < slots_.size() && slots_[node].value; }

    Node first() const { return next(kNoNode); }
    Node last() const { return prev(kNoNode); }
    /// `node` is an entry or `kNoNode`.
    Node next(Node node) const { return slots_[node].next; }
    Node prev(Node node) const { return slots_[node].prev; }

    /// Null for a number that names no entry. Good until the next insertion.
    T* objectAtNode(Node node) { return contains(node) ? &*slots_[node].value : nullptr; }
    const T* objectAtNode(Node node) const { return contains(node) ? &*slots_[node].value : nullptr; }

    Node indexOfObject(const auto& object) const {
        Node node = first();
        while (node != kNoNode && !(*slots_[node].value == object)) node = next(node);
        return node;
    }

    /// Inserts in front of an entry, or at the end for `kNoNode`. Any other `before` is refused with `kNoNode`.
    Node insertObject(T object, Node before) {
        if (before != kNoNode && !contains(before)) return kNoNode;
        if (next(kFreeRing) == kFreeRing) extendFreeList();
        const Node node = next(kFreeRing);
        slots_[node].value = std::move(object);
        relink(node, before);
        ++count_;
        return node;
    }

    Node appendObject(T object) { return insertObject(std::move(object), kNoNode); }

    /// The list is whole again before the entry is destroyed.
    std::optional<T> removeObject(Node node) {
        if (!contains(node)) return std::nullopt;
        relink(node, kFreeRing);
        --count_;
        return std::exchange(slots_[node].value, std::nullopt);
    }

    void removeAllObjects() {
        while (!isEmpty()) removeObject(first());
    }

    void moveToTail(Node node) {
        if (contains(node)) relink(node, kNoNode);
    }

    void moveToHead(Node node) {
        if (contains(node) && node != first()) relink(node, first());
    }

    /// Turns the ring so that `node` is last and its successor first.
    void rotateToTail(Node node) {
        if (contains(node) && node != last()) relink(kNoNode, next(node));
    }

private:
    struct Slot {
        Node next = kNoNode;
        Node prev = kNoNode;
        std::optional<T> value;
    };

    static constexpr Node kFreeRing = 1;

    void relink(Node node, Node before) {
        Slot& slot = slots_[node];
        slots_[slot.prev].next = slot.next;
        slots_[slot.next].prev = slot.prev;
        slot.next = before;
        slot.prev = prev(before);
        slots_[slot.prev].next = slots_[before].prev = node;
    }

    /// Fresh numbers come in batches, which puts off the reuse of a freed one.
    void extendFreeList() {
        constexpr size_t kBatch = 16;
        if (slots_.size() == capacity_) capacity_ = capacity_ < kBatch ? kBatch : capacity_ * 3 / 2 + 2;
        for (size_t added = 0; added < kBatch && slots_.size() < capacity_; ++added) {
            const auto node = static_cast<Node>(slots_.size());
            slots_.push_back({node, node});
            relink(node, kFreeRing);
        }
    }

    static std::vector<Slot> emptyRings() {
        std::vector<Slot> slots(4);
        slots[kFreeRing] = {2, 3};
        slots[2] = {3, kFreeRing};
        slots[3] = {kFreeRing, 2};
        return slots;
    }

    std::vector<Slot> slots_ = emptyRings();
    size_t capacity_ = slots_.size();
    size_t count_ = 0;
};

/// A list that keeps the total of its entries' sizes, each taken as it was appended.
template <class T>
class SumList {
public:
    bool isEmpty() const { return list_.isEmpty(); }
    uint32_t sum() const { return sum_; }
    Node first() const { return list_.first(); }
    Node next(Node node) const { return list_.next(node); }
    const T& operator[](Node node) const { return list_.objectAtNode(node)->first; }

    Node appendObject(T object, uint32_t size) {
        sum_ += size;
        return list_.appendObject({std::move(object), size});
    }

    void removeObject(Node node) {
        if (const auto entry = list_.removeObject(node)) sum_ -= entry->second;
    }

private:
    List<std::pair<T, uint32_t>> list_;
    uint32_t sum_ = 0;
};

}  // namespace qf::rtmfp
