#pragma once

#include <memory>

namespace qf {

template <auto destroy>
struct DestroyWith {
    void operator()(auto* object) const { destroy(object); }
};

/// Owns an object of a C library: `Handle<sqlite3_stmt, sqlite3_finalize>`.
template <class T, auto destroy>
using Handle = std::unique_ptr<T, DestroyWith<destroy>>;

}  // namespace qf
