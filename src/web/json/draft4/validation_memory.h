#pragma once

#include <cstddef>

namespace qf::json::draft4 {

/// The RapidJSON allocator of one validation. It frees whatever is left when it is destroyed.
///
/// RapidJSON checks each of a schema's alternatives with a validator of its own, which runs inside that of the schema
/// around it. Throwing `std::bad_alloc` beyond a number of live blocks bounds their nesting.
class ValidationMemory {
public:
    static constexpr bool kNeedFree = true;

    ValidationMemory() = default;
    ValidationMemory(const ValidationMemory&) = delete;
    ValidationMemory& operator=(const ValidationMemory&) = delete;
    ~ValidationMemory();

    void* Malloc(size_t size);
    void* Realloc(void* block, size_t oldSize, size_t size);
    static void Free(void* block);

private:
    /// Stands in front of each block, and links the live ones into a ring.
    struct alignas(std::max_align_t) Header {
        ValidationMemory* owner;
        Header* previous;
        Header* next;
    };

    Header ring_{this, &ring_, &ring_};
    size_t liveBlocks_ = 0;
};

}  // namespace qf::json::draft4
