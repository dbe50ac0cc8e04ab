/*
 * Gives SQLite a malloc-based allocator that keeps each block's rounded size in a header just
 * before the pointer SQLite sees. Blocks leave through blockAfter and come back through headerOf
 * for free, realloc and size queries, so both must step by the same header.
 */
#include "sqlite/engine.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>

namespace qf::sqlite {
namespace {

/// Precedes every block and holds its size, which SQLite asks for.
using Header = uint64_t;

Header* headerOf(void* block) {
    return static_cast<Header*>(block) - 1;
}

// Rounds up to a multiple of 8, so 13 gives 20 & ~7 = 16.
int roundUp(int size) {
    return (size + 7) & ~7;
}

void* blockAfter(void* memory, int size) {
    // After a failed realloc the old block is still valid, and its header keeps the old size.
    if (!memory) return nullptr;
    auto* header = static_cast<Header*>(memory);
    *header = roundUp(size);
    return header + 1;
}

const sqlite3_mem_methods kAllocator = {
    .xMalloc = [](int size) { return blockAfter(std::malloc(sizeof(Header) + roundUp(size)), size); },
    .xFree = [](void* block) { std::free(headerOf(block)); },
    .xRealloc =
        [](void* block, int size) {
            return blockAfter(std::realloc(headerOf(block), sizeof(Header) + roundUp(size)), size);
        },
    .xSize = [](void* block) { return block ? static_cast<int>(*headerOf(block)) : 0; },
    .xRoundup = roundUp,
    .xInit = [](void*) { return SQLITE_OK; },
    .xShutdown = [](void*) {},
};

}  // namespace

void configureEngine() {
    sqlite3_config(SQLITE_CONFIG_MALLOC, &kAllocator);
    sqlite3_config(SQLITE_CONFIG_URI, 0);
}

}  // namespace qf::sqlite
