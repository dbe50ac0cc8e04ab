#pragma once

#include <optional>
#include <type_traits>
#include <variant>

#include "xmp/core/error.h"

namespace qf::xmp {

/// What a glue operation gives back: its value, or the failure that took its place.
template <class Value = void>
struct [[nodiscard]] XMPGlueResult {
    /// Runs `work`, and records what it returns or throws.
    template <class Work>
    static XMPGlueResult of(Work&& work) {
        try {
            if constexpr (std::is_void_v<Value>) {
                work();
                return {};
            } else {
                return {std::nullopt, work()};
            }
        } catch (const XMP_Error& failure) {
            return {failure};
        } catch (const std::exception& failure) {
            return {XMP_Error(ErrorId::StdException, failure.what())};
        } catch (...) {
            return {XMP_Error(ErrorId::UnknownException, "Caught unknown exception")};
        }
    }

    Value orThrow() && {
        if (error) throw *error;
        return static_cast<Value>(std::move(value));
    }

    std::optional<XMP_Error> error;
    std::conditional_t<std::is_void_v<Value>, std::monostate, Value> value{};
};

}  // namespace qf::xmp
