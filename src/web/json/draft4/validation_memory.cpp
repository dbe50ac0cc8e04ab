/*
 * Hands out heap blocks with a header in front that links them into a ring around `ring_`. The
 * header also names its owner, which lets the static `Free` unlink a block and lower the right
 * count from the address alone.
 */
#include "web/json/draft4/validation_memory.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "web/json/rapid.h"

namespace qf::json::draft4 {
namespace {

/// A validator holds three blocks or more, so this keeps their nesting within a megabyte or two of call stack.
constexpr size_t kMostLiveBlocks = 20'000;

}  // namespace

ValidationMemory::~ValidationMemory() {
    // Steps on before freeing, as the link to the next block lies in the one being freed.
    for (Header* header = ring_.next; header != &ring_;) Heap::Free(std::exchange(header, header->next));
}

void* ValidationMemory::Malloc(size_t size) {
    // Checked before anything changes, so `Realloc` at the limit throws with its old block still
    // intact.
    if (liveBlocks_ == kMostLiveBlocks) throw std::bad_alloc();
    auto* header = new (Heap::Malloc(sizeof(Header) + size)) Header{this, &ring_, ring_.next};
    ring_.next->previous = header;
    ring_.next = header;
    ++liveBlocks_;
    return header + 1;
}

void* ValidationMemory::Realloc(void* block, size_t oldSize, size_t size) {
    void* resized = Malloc(size);
    if (block) std::memcpy(resized, block, std::min(oldSize, size));
    Free(block);
    return resized;
}

void ValidationMemory::Free(void* block) {
    if (!block) return;
    Header* header = static_cast<Header*>(block) - 1;
    header->previous->next = header->next;
    header->next->previous = header->previous;
    --header->owner->liveBlocks_;
    Heap::Free(header);
}

}  // namespace qf::json::draft4
