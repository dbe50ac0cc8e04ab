#pragma once

namespace qf::sqlite {

/// Which ends of an occurrence must lie at the edge of a word.
enum class WordEdges { start, end, both };

/// Whether `word`, which may be a phrase, occurs in `text`. Only ASCII is matched without regard to case. An empty word
/// occurs in every text but the empty one.
bool containsWord(const char* text, const char* word, WordEdges edges) noexcept;

}  // namespace qf::sqlite
