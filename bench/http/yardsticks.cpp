// The Lua module `HttpYardsticks`: the server, and bare libcurl loops that collect their bodies in memory.

#include <curl/curl.h>
#include <lauxlib.h>
#include <lua.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "quendal/export.h"
#include "server.h"

namespace {

// One transfer and the body it has collected. It owns both the curl handle and the buffer.
struct Download {
    explicit Download(const char* url) {
        curl_easy_setopt(easy, CURLOPT_URL, url);
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 131072L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        // This lets `downloadMany_L` get from a finished curl handle back to its object.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    }
    // The curl handle keeps the address of this object, so a copy would leave it pointing at the
    // wrong one.
    Download(const Download&) = delete;
    ~Download() {
        curl_easy_cleanup(easy);
        std::free(body);
    }

    // Curl calls this for each piece of the body, and takes any result other than `count` as a
    // failure. Capacity grows to twice what is needed, so copying stays linear overall: a first
    // piece of 16,000 bytes reserves 32,000, the second fits exactly, and the third raises it to
    // 96,000.
    static size_t collect(char* bytes, size_t, size_t count, Download* self) {
        if (self->size + count > self->capacity) {
            self->capacity = 2 * (self->size + count);
            self->body = static_cast<char*>(std::realloc(self->body, self->capacity));
        }
        std::memcpy(self->body + self->size, bytes, count);
        self->size += count;
        return count;
    }

    // Member initializers run before the constructor's body, so the handle exists when the options
    // are set.
    CURL* easy = curl_easy_init();
    char* body = nullptr;
    size_t size = 0;
    size_t capacity = 0;
};

/// download(url) gives the body's length.
int download_L(lua_State* L) {
    Download download(luaL_checkstring(L, 1));
    curl_easy_perform(download.easy);
    lua_pushinteger(L, download.size);
    return 1;
}

/// downloadMany(url, count, inFlight) gives the sum of the bodies' lengths.
int downloadMany_L(lua_State* L) {
    const char* url = luaL_checkstring(L, 1);
    const int count = luaL_checkint(L, 2);
    const int inFlight = luaL_checkint(L, 3);
    CURLM* multi = curl_multi_init();
    size_t bytes = 0;
    for (int started = 0, finished = 0, unused = 0; finished < count;) {
        // Tops up the running transfers. With a count of 10 and 4 in flight, four start at once,
        // and each one that finishes makes room for the next.
        for (; started < count && started - finished < inFlight; ++started) {
            curl_multi_add_handle(multi, (new Download(url))->easy);
        }
        // Sleeps until a socket is ready or a second has passed, so that the loop does not spin.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        curl_multi_perform(multi, &unused);
        // Several transfers may end in one `curl_multi_perform`, so the queue is drained before
        // new ones start.
        for (; const CURLMsg* message = curl_multi_info_read(multi, &unused); ++finished) {
            Download* download = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &download);
            // The handle must leave the multi handle before `delete` cleans it up. Removal also
            // invalidates `message`, which is why the download is looked up first.
            curl_multi_remove_handle(multi, download->easy);
            bytes += download->size;
            delete download;
        }
    }
    curl_multi_cleanup(multi);
    lua_pushinteger(L, bytes);
    return 1;
}

int startServer_L(lua_State* L) {
    lua_pushfstring(L, "http://127.0.0.1:%d/", startServer());
    return 1;
}

int heapBytes_L(lua_State* L) {
    const auto heap = mallinfo2();
    // glibc leaves blocks that it mapped on their own out of `uordblks`. Without `hblkhd`, large
    // bodies would be missing from the figure.
    lua_pushinteger(L, heap.uordblks + heap.hblkhd);
    return 1;
}

const luaL_Reg kFunctions[] = {
    {"download", download_L},
    {"downloadMany", downloadMany_L},
    {"startServer", startServer_L},
    {"heapBytes", heapBytes_L},
    {},
};

}  // namespace

QF_API int luaopen_HttpYardsticks(lua_State* L) {
    // Loopback must not go through the user's proxy.
    setenv("no_proxy", "127.0.0.1", 1);
    lua_newtable(L);
    // With no name given, the functions go into the table on top of the stack.
    luaL_register(L, nullptr, kFunctions);
    return 1;
}
