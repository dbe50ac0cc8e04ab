#pragma once

#include <algorithm>

#include "web/json/rapid.h"
// RapidJSON's own headers follow.
#include <rapidjson/prettywriter.h>
#include <rapidjson/writer.h>

namespace qf::json {

/// The output stream of the writers: a text that grows in memory.
class TextBuffer {
public:
    using Ch = char;

    TextBuffer() = default;
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    ~TextBuffer() { Heap::Free(begin_); }

    std::string_view text() const { return {begin_, next_}; }

    void Put(char c) {
        if (next_ == end_) [[unlikely]] {
            grow();
        }
        *next_++ = c;
    }
    void Flush() {}

    /// Puts as much of the front of `text` as needs no escape and no more room, and says how much that was.
    size_t putPlain(std::string_view text) {
        char* const out = next_;
        const size_t limit = std::min(text.size(), static_cast<size_t>(end_ - out));
        size_t count = 0;
        for (; count < limit && !needsEscape(text[count]); ++count) out[count] = text[count];
        next_ = out + count;
        return count;
    }

private:
    static bool needsEscape(unsigned char c) { return c < ' ' || c == '"' || c == '\\'; }

    void grow();

    char* begin_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

using CompactWriter = rapidjson::Writer<TextBuffer, Utf8, Utf8, Heap>;
using PrettyWriter = rapidjson::PrettyWriter<TextBuffer, Utf8, Utf8, Heap>;

}  // namespace qf::json

/// The writers' hook for copying a run of a string in one go. True while some of the string is left.
template <>
inline bool qf::json::CompactWriter::ScanWriteUnescapedString(StringStream& source, size_t length) {
    source.src_ += os_->putPlain({source.src_, length - source.Tell()});
    return source.Tell() < length;
}

namespace qf::json {

enum class Layout { compact, pretty };

/// Calls `produce` with a RapidJSON writer of that layout, which writes to `out`, and gives its result.
template <class Produce>
auto write(TextBuffer& out, Layout layout, Produce produce) {
    if (layout == Layout::pretty) {
        PrettyWriter writer(out, &heap);
        return produce(writer);
    }
    CompactWriter writer(out, &heap);
    return produce(writer);
}

/// False when `value` holds NaN or an infinity, which have no text.
[[nodiscard]] bool writeValue(TextBuffer& out, Layout layout, const Value& value);

}  // namespace qf::json
