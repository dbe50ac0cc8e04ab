// What a completion handler hears about a request.

#pragma once

#include <optional>
#include <string>
#include <variant>

#include "core/threading/data.h"

namespace qf::http {

struct ProgressEvent {
    uint64_t done;
    int64_t total;
};

struct HeaderEvent {
    int status;
    std::string raw;
};

struct DataEvent {
    /// None arrives as nil.
    Ref<Data> body;
};

struct ErrorEvent {
    int code;
    std::string message;
    std::optional<std::string> codeString;
    std::optional<std::string> redirectUrl;
};

struct LogEvent {
    const char* level;
    std::string message;
};

using QFHttpClientEvent = std::variant<ProgressEvent, HeaderEvent, DataEvent, ErrorEvent, LogEvent>;

/// Pushes the event's kind and its further arguments, and gives their count.
int pushEvent(lua_State* L, const QFHttpClientEvent& event);

}  // namespace qf::http
