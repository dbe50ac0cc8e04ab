/*
 * Answers questions about the host from libc calls and from the small text files under /sys. The
 * host and account lookups pass failures on as errors, while the adapter and power queries turn
 * what they cannot read into "none" or a default. Those two queries lean on the sysfs helpers, one
 * telling hardware adapters from virtual ones and the other reading one-line properties.
 */
#include "platform/system_info.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/posix/system_call.h"
#include "platform/posix/user_account.h"

namespace qf::platform {
namespace {

// The kernel gives an interface a "device" link only when a device stands behind it, so bridges
// and tunnels lack one.
bool isVirtualAdapter(const std::string& name) {
    return pathKind("/sys/class/net/" + name + "/device") == PathKind::none;
}

// A file that cannot be read gives the same empty text as an empty file. Without a newline, `find`
// returns npos and the whole text is kept.
std::string firstLineOf(const std::string& path) {
    const std::string contents = readFile(path).valueOr("");
    return contents.substr(0, contents.find('\n'));
}

}  // namespace

Result<std::string> computerName() {
    // HOST_NAME_MAX does not count the terminating NUL, hence the extra byte.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name) != 0) return lastError();
    return std::string(name);
}

Result<std::string> userName() {
    auto account = currentUserAccount();
    if (!account) return account.error();
    return std::move(account->name);
}

int processorCount() {
    // sysconf answers -1 on failure, which becomes 1, so the count is never below 1.
    return static_cast<int>(std::max(sysconf(_SC_NPROCESSORS_ONLN), 1L));
}

int processId() {
    return getpid();
}

std::optional<HardwareAddress> firstHardwareAddress() {
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0) return std::nullopt;
    // Frees the list on every return below. The adapters are nodes of that list and must not
    // outlive it.
    const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(first, freeifaddrs);

    // The key sorts hardware before virtual, then by interface index: {false, 3} comes before
    // {true, 1}. The first entry is therefore the answer.
    std::map<std::pair<bool, int>, HardwareAddress> ranked;
    for (const ifaddrs* adapter = first; adapter; adapter = adapter->ifa_next) {
        // An interface is listed once per address, and only its AF_PACKET entry carries the
        // hardware address. Entries without an address have a null pointer here.
        if (!adapter->ifa_addr || adapter->ifa_addr->sa_family != AF_PACKET) continue;
        if (adapter->ifa_flags & IFF_LOOPBACK) continue;
        const auto& link = *reinterpret_cast<const sockaddr_ll*>(adapter->ifa_addr);
        HardwareAddress address{};
        // A 6-byte Ethernet address leaves the last two bytes zero, and one longer than 8 bytes is
        // cut to fit.
        std::copy_n(link.sll_addr, std::min<size_t>(link.sll_halen, address.size()), address.begin());
        // Idle tunnels have an address of zeros, which would tell no two computers apart.
        if (address != HardwareAddress{}) ranked[{isVirtualAdapter(adapter->ifa_name), link.sll_ifindex}] = address;
    }
    return ranked.empty() ? std::nullopt : std::optional(ranked.begin()->second);
}

PowerStatus powerStatus() {
    const std::string supplies = "/sys/class/power_supply/";
    std::optional<bool> chargerOnline;
    bool hasBattery = false;
    bool discharging = false;
    for (const FolderEntry& supply : listFolder(supplies)) {
        const auto property = [&](const char* name) { return firstLineOf(supplies + supply.name + '/' + name); };
        if (property("scope") == "Device") continue;
        if (property("type") != "Battery") {
            const std::string online = property("online");
            // One charger that is online is enough: "0" followed by "1" gives true. The value
            // stays unset when no supply has an `online` property.
            if (!online.empty()) chargerOnline = chargerOnline.value_or(false) || online != "0";
        } else if (property("present") != "0") {
            // A battery without a `present` property reads as an empty text and counts as present.
            hasBattery = true;
            discharging = discharging || property("status") == "Discharging";
        }
    }
    // A charger's word outranks the battery's status. With a battery and no charger to ask,
    // "Discharging" means off mains and any other status means on mains.
    return {.onMains = !hasBattery || chargerOnline.value_or(!discharging), .hasBattery = hasBattery};
}

}  // namespace qf::platform
