// The Lua module `BenchProbes`: the clocks and memory figures behind Bench.lua.

#include <lauxlib.h>
#include <lua.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>

namespace {

// The clock's zero point is arbitrary, so only the difference between two readings means
// something.
double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor time of all the process's threads together, so it can grow faster than `now`.
double cpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

double threadCpuSeconds() {
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

double residentBytes() {
    // The first two fields of statm are the total and the resident size in pages. The first is
    // read only to get past it.
    double mappedPages = 0;
    double residentPages = 0;
    std::ifstream("/proc/self/statm") >> mappedPages >> residentPages;
    return residentPages * getpagesize();
}

double peakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives this figure in KiB: 2048 stands for 2,097,152 bytes.
    return static_cast<double>(usage.ru_maxrss) * 1024;
}

// Makes a Lua function of a probe. The probe is a template argument, so each gets its own plain C
// function and needs no upvalue.
template <double (*probe)()>
int read_L(lua_State* L) {
    lua_pushnumber(L, probe());
    return 1;
}

const luaL_Reg kFunctions[] = {
    {"now", read_L<now>},
    {"cpuSeconds", read_L<cpuSeconds>},
    {"threadCpuSeconds", read_L<threadCpuSeconds>},
    {"residentBytes", read_L<residentBytes>},
    {"peakResidentBytes", read_L<peakResidentBytes>},
    {nullptr, nullptr},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int luaopen_BenchProbes(lua_State* L) {
    lua_newtable(L);
    luaL_register(L, nullptr, kFunctions);
    return 1;
}
