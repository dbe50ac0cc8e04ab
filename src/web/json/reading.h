#pragma once

#include "web/json/rapid.h"
// RapidJSON's own headers follow.
#include <rapidjson/error/en.h>

namespace qf::json {

/// Reads one JSON text from `stream` and tells `handler` what it holds. Nesting is the handler's to limit.
///
/// Numbers are read with normal precision, which may miss the nearest double by a few units in the last place. The
/// full precision of RapidJSON 1.1.0 crashes on long runs of zeros.
template <class SourceEncoding = Utf8, class Stream, class Handler>
rapidjson::ParseResult read(Stream& stream, Handler& handler) {
    try {
        return rapidjson::GenericReader<SourceEncoding, Utf8, Heap>(&heap).Parse(stream, handler);
    } catch (const FailedAssertion&) {
        // The one assertion that a text can reach guards the powers of ten against an exponent that has wrapped round.
        return {rapidjson::kParseErrorNumberTooBig, stream.Tell()};
    }
}

inline const char* messageOf(rapidjson::ParseResult failure) {
    return rapidjson::GetParseError_En(failure.Code());
}

}  // namespace qf::json
