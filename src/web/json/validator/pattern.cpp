/*
 * Compiles expressions with PCRE2 and searches bytes with them, under fixed limits on steps and
 * memory. The two contexts are made once and shared between calls, while each search has match
 * data of its own, so threads can search with one Pattern at the same time.
 */
#include "web/json/validator/pattern.h"

// Must come before pcre2.h: it makes the plain names stand for the 8-bit library, to which the
// code type in the header belongs.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <new>
#include <string>

#include "base/bytes.h"
#include "base/handle.h"

namespace qf::json {
namespace {

constexpr uint32_t kEcmaScriptOptions = PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS | PCRE2_DOLLAR_ENDONLY |
                                        PCRE2_MATCH_UNSET_BACKREF | PCRE2_NEVER_UTF | PCRE2_NEVER_UCP;

/// Matches nothing. Unless an expression mentions a line end, PCRE2 starts no match between a CR and its LF.
constexpr std::string_view kMentionOfLineEnd = "(?:\\r){0}";

constexpr uint32_t kMostSteps = 10'000'000;
// pcre2_set_heap_limit counts in KiB, so this is 128 MiB.
constexpr uint32_t kMostBacktrackingKiB = 128 * 1024;

template <class T>
T* allocated(T* object) {
    if (!object) throw std::bad_alloc();
    return object;
}

pcre2_compile_context* compileContext() {
    static pcre2_compile_context* const shared = [] {
        auto* context = allocated(pcre2_compile_context_create(nullptr));
        pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);  // What a dot does not match.
        return context;
    }();
    return shared;
}

pcre2_match_context* matchContext() {
    static pcre2_match_context* const shared = [] {
        auto* context = allocated(pcre2_match_context_create(nullptr));
        pcre2_set_match_limit(context, kMostSteps);
        pcre2_set_heap_limit(context, kMostBacktrackingKiB);
        return context;
    }();
    return shared;
}

}  // namespace

std::shared_ptr<const Pattern> Pattern::compile(std::string_view expression) {
    const std::string source = std::string(expression).append(kMentionOfLineEnd);
    std::shared_ptr<Pattern> pattern(new Pattern);
    int error = 0;
    size_t errorOffset = 0;
    pattern->code_ = pcre2_compile(asBytes(source).data(), source.size(), kEcmaScriptOptions, &error, &errorOffset,
                                   compileContext());
    // A syntax error leaves code_ null, which pcre2_code_free accepts when the pattern is dropped.
    return pattern->code_ ? pattern : nullptr;
}

Pattern::~Pattern() {
    pcre2_code_free(code_);
}

Pattern::Match Pattern::search(std::string_view text) const {
    // One pair of offsets is enough, as only the verdict is wanted. An expression with groups then
    // returns 0 for a match, so 0 counts as found below.
    const Handle<pcre2_match_data, pcre2_match_data_free> match(allocated(pcre2_match_data_create(1, nullptr)));
    const int result = pcre2_match(code_, asBytes(text).data(), text.size(), 0, 0, match.get(), matchContext());
    if (result >= 0) return Match::found;
    // Reaching a limit gives a different negative code, which must not pass for a mismatch.
    return result == PCRE2_ERROR_NOMATCH ? Match::notFound : Match::tooCostly;
}

}  // namespace qf::json
