// Plain values spelt as Lua source.

#pragma once

#include <string>
#include <string_view>

namespace qf {

/// With 14 significant digits. NaN and the infinities become divisions.
void appendLuaNumber(std::string& source, double number);

/// Quoted as by Lua's "%q".
void appendLuaString(std::string& source, std::string_view text);

/// Whether a table key can be written without brackets and quotes.
bool isBareLuaKey(std::string_view key);

/// Whether a text is such keys joined by dots, as in "Library.Photo": a variable or a field of one.
bool isLuaNamePath(std::string_view text);

}  // namespace qf
