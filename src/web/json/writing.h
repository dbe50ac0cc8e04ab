#pragma once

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

private:
    void grow();

    char* begin_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

enum class Layout { compact, pretty };

/// Calls `produce` with a RapidJSON writer of that layout, which writes to `out`, and gives its result.
template <class Produce>
auto write(TextBuffer& out, Layout layout, Produce produce) {
    if (layout == Layout::pretty) {
        rapidjson::PrettyWriter<TextBuffer, Utf8, Utf8, Heap> writer(out, &heap);
        return produce(writer);
    }
    rapidjson::Writer<TextBuffer, Utf8, Utf8, Heap> writer(out, &heap);
    return produce(writer);
}

/// False when `value` holds NaN or an infinity, which have no text.
[[nodiscard]] bool writeValue(TextBuffer& out, Layout layout, const Value& value);

}  // namespace qf::json
