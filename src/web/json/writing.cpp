/*
 * Gives the writers' text more room when it runs out, and sends a value through the writer of the
 * chosen layout.
 */
#include "web/json/writing.h"

namespace qf::json {

void TextBuffer::grow() {
    constexpr size_t kFirstCapacity = 512;
    const size_t length = text().size();
    // Even an empty text must gain room for Put, so the first call gives 512 bytes.
    const size_t capacity = std::max(2 * length, kFirstCapacity);
    begin_ = static_cast<char*>(Heap::Realloc(begin_, length, capacity));
    next_ = begin_ + length;
    end_ = begin_ + capacity;
}

bool writeValue(TextBuffer& out, Layout layout, const Value& value) {
    return write(out, layout, [&](auto& writer) { return value.Accept(writer); });
}

}  // namespace qf::json
