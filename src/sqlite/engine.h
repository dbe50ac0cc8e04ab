#pragma once

namespace qf::sqlite {

/// Gives SQLite the library's allocator, and makes it take "file:" names as plain paths. SQLite accepts this only
/// before its first use in the process; later it does nothing.
void configureEngine();

}  // namespace qf::sqlite
