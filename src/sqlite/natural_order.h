#pragma once

#include <string_view>

namespace qf::sqlite {

/// The order of "i18n_collate", as a negative number, 0 or a positive one. Texts end at their first NUL. ASCII
/// punctuation comes first, then runs of digits by value, then all other characters without regard to case; texts that
/// are equal so far go by their UTF-16 code units.
///
/// Stored indexes are sorted by it: it depends on no locale or library, and it must never change.
int compareNaturally(std::string_view a, std::string_view b) noexcept;

}  // namespace qf::sqlite
