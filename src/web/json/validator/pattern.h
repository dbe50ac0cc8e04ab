#pragma once

#include <memory>
#include <string_view>

struct pcre2_real_code_8;

namespace qf::json {

/// A compiled regular expression in the ECMAScript grammar, over bytes. Immutable, and safe to share between threads.
/// Matching takes no room on the call stack, however long the text.
class Pattern {
public:
    enum class Match { found, notFound, tooCostly };

    /// Null when `expression` is not one.
    static std::shared_ptr<const Pattern> compile(std::string_view expression);

    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;
    ~Pattern();

    /// Looks for the expression anywhere in `text`.
    Match search(std::string_view text) const;

private:
    Pattern() = default;

    pcre2_real_code_8* code_ = nullptr;
};

}  // namespace qf::json
