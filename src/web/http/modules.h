// The two HTTP clients, which have one Lua surface (see docs/http.md).

#pragma once

#include "quendal/export.h"

namespace qf::http {

/// QFHttpClientImp_native: on the platform's asynchronous sessions.
int openNativeClient_L(lua_State* L);

/// QFHttpClientImp_curl: on libcurl, with one thread of the task pool for each transfer.
int openCurlClient_L(lua_State* L);

}  // namespace qf::http
