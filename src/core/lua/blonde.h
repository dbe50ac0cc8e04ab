// BLONDE for the library's own use; quendal/blonde.h has the exported functions.

#pragma once

#include <optional>
#include <string_view>

#include "core/lua/blonde_writer.h"
#include "quendal/blonde.h"

namespace qf::blonde {

/// Encodes the values for which the format has no form of its own.
class CustomValues {
public:
    /// Writes the value at `index` with one call of `Writer::custom`, and gives the number of calls that it made.
    virtual int encode(lua_State* L, int index, Writer& out) = 0;

protected:
    ~CustomValues() = default;
};

enum class KeyOrder { any, sorted };

/// The stream of the value at `index`, which may be a `BLONDE_TUPLE_FROM`. Fails by Lua errors only.
Writer encode(lua_State* L, int index, KeyOrder order = KeyOrder::any, CustomValues* custom = nullptr);

/// The string that `stream` starts with, as a view into it. Nothing for any other value, and for what is no stream.
std::optional<std::string_view> decodeText(Bytes stream);

}  // namespace qf::blonde

namespace qf {

/// `blondeImp`: encode, encode_stable_output and decode.
int openBlonde_L(lua_State* L);

}  // namespace qf
