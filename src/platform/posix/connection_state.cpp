#include "platform/connection_state.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <net/route.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qf::platform {
namespace {

/// Where the kernel lists the routes of one address family, and which column holds what.
struct RouteTable {
    const char* path;
    size_t interface;
    size_t prefix;
    size_t flags;
};

constexpr RouteTable kRouteTables[] = {
    {.path = "/proc/thread-self/net/route", .interface = 0, .prefix = 7, .flags = 3},
    {.path = "/proc/thread-self/net/ipv6_route", .interface = 9, .prefix = 1, .flags = 8},
};

std::set<std::string> workingInterfaces() {
    std::set<std::string> names;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return names;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if ((entry->ifa_flags & (IFF_UP | IFF_RUNNING | IFF_LOOPBACK)) == (IFF_UP | IFF_RUNNING)) {
            names.insert(entry->ifa_name);
        }
    }
    freeifaddrs(list);
    return names;
}

std::vector<std::string> interfacesWithDefaultRoute(const RouteTable& table) {
    std::vector<std::string> names;
    std::ifstream file(table.path);
    for (std::string line; std::getline(file, line);) {
        std::istringstream words(line);
        const std::vector<std::string> columns(std::istream_iterator<std::string>(words), {});
        if (columns.size() <= std::max({table.interface, table.prefix, table.flags})) continue;

        const bool matchesEveryAddress = columns[table.prefix].find_first_not_of('0') == std::string::npos;
        const unsigned long flags = std::strtoul(columns[table.flags].c_str(), nullptr, 16);
        if (matchesEveryAddress && (flags & (RTF_UP | RTF_REJECT)) == RTF_UP) names.push_back(columns[table.interface]);
    }
    return names;
}

}  // namespace

ConnectionState connectionState() {
    const std::set<std::string> working = workingInterfaces();
    ConnectionState state = ConnectionState::offline;
    for (const RouteTable& table : kRouteTables) {
        for (const std::string& name : interfacesWithDefaultRoute(table)) {
            if (!working.contains(name)) continue;
            if (name.starts_with("ppp") || name.starts_with("ww")) return ConnectionState::modem;
            state = ConnectionState::lan;
        }
    }
    return state;
}

}  // namespace qf::platform
