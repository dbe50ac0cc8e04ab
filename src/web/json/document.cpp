#include "web/json/document.h"

#include <span>

#include "web/json/reading.h"

namespace qf::json {
namespace {

using rapidjson::SizeType;

/// Passes a reader's events on to a builder, and stops the reader beyond the deepest nesting.
class NestingGuard {
public:
    explicit NestingGuard(ValueBuilder& builder) : builder_(builder) {}

    bool Null() { return builder_.Null(); }
    bool Bool(bool value) { return builder_.Bool(value); }
    bool Int(int value) { return builder_.Int(value); }
    bool Uint(unsigned value) { return builder_.Uint(value); }
    bool Int64(int64_t value) { return builder_.Int64(value); }
    bool Uint64(uint64_t value) { return builder_.Uint64(value); }
    bool Double(double value) { return builder_.Double(value); }
    bool RawNumber(const char* text, SizeType length, bool copy) { return builder_.RawNumber(text, length, copy); }
    bool String(const char* text, SizeType length, bool copy) { return builder_.String(text, length, copy); }
    bool Key(const char* text, SizeType length, bool copy) { return builder_.Key(text, length, copy); }
    bool StartObject() { return ++depth_ <= kDeepestNesting && builder_.StartObject(); }
    bool StartArray() { return ++depth_ <= kDeepestNesting && builder_.StartArray(); }
    bool EndObject(SizeType count) {
        --depth_;
        return builder_.EndObject(count);
    }
    bool EndArray(SizeType count) {
        --depth_;
        return builder_.EndArray(count);
    }

private:
    ValueBuilder& builder_;
    int depth_ = 0;
};

/// Each byte of the mark is skipped on its own, so a part of a mark is skipped too.
void skipByteOrderMark(rapidjson::MemoryStream& stream) {
    for (const char byte : {'\xEF', '\xBB', '\xBF'}) {
        if (stream.Peek() == byte) stream.Take();
    }
}

using Tokens = std::span<const Pointer::Token>;

Pointer pointerOf(Tokens tokens) {
    return {tokens.data(), tokens.size()};
}

/// The part of `parent` that `token` names, or null. RapidJSON's own lookup ends a member's name at its first zero
/// byte, so that "n\0m" would find "n"; this one compares every byte.
template <class V>
V* childOf(V& parent, const Pointer::Token& token) {
    if (parent.IsObject()) {
        const auto member = parent.FindMember(Value(rapidjson::StringRef(token.name, token.length)));
        // By address: C++20 takes RapidJSON's comparisons of iterators for ambiguous.
        return member.operator->() == parent.MemberEnd().operator->() ? nullptr : &member->value;
    }
    return parent.IsArray() && token.index < parent.Size() ? &parent[token.index] : nullptr;
}

/// A new value in which `tokens` lead to `leaf`.
Value branchTo(Tokens tokens, Value leaf) {
    Value branch;
    pointerOf(tokens).Create(branch, heap) = std::move(leaf);
    return branch;
}

}  // namespace

rapidjson::ParseResult parse(std::string_view text, ByteOrderMark mark, Value& value) {
    rapidjson::MemoryStream stream(text.data(), text.size());
    if (mark == ByteOrderMark::skip) skipByteOrderMark(stream);

    rapidjson::ParseResult result;
    Value parsed = build([&](ValueBuilder& builder) {
        NestingGuard guard(builder);
        result = read(stream, guard);
        return !result.IsError();
    });
    if (!result.IsError()) value = std::move(parsed);
    return result;
}

const Value* find(const Value& root, const Pointer& pointer) {
    if (!pointer.IsValid()) return nullptr;
    const Value* value = &root;
    for (const auto& token : Tokens(pointer.GetTokens(), pointer.GetTokenCount())) {
        value = childOf(*value, token);
        if (!value) break;
    }
    return value;
}

void assign(Value& root, const Pointer& pointer, Value value) {
    Tokens missing(pointer.GetTokens(), pointer.GetTokenCount());
    Value* parent = &root;
    for (; !missing.empty(); missing = missing.subspan(1)) {
        Value* child = childOf(*parent, missing.front());
        if (!child) break;
        parent = child;
    }

    // What is missing is built on the side and joined on last, so that a failure changes nothing.
    if (!missing.empty() && parent->IsObject()) {
        Value branch = branchTo(missing.subspan(1), std::move(value));
        parent->AddMember(Value(missing.front().name, missing.front().length, heap), std::move(branch), heap);
    } else if (!missing.empty() && parent->IsArray()) {
        Value branch = branchTo(missing.subspan(1), std::move(value));
        pointerOf(missing.first(1)).Create(*parent, heap) = std::move(branch);
    } else {
        *parent = branchTo(missing, std::move(value));
    }
}

}  // namespace qf::json
