/*
 * Turns discovery events into text for the delegate's output. The event methods assemble their
 * text with the describe() overloads, which render a result, a browser event or a TXT map, and
 * hand it to print(), which adds the newline and applies the length limit. Nothing is kept between
 * events, so they may come in any order.
 */
#include "zeroconf/bonjour/debug_delegate.h"

#include <cstdio>

namespace qf::zeroconf::bonjour {
namespace {

using std::to_string;

std::string describe(const ResultValue& result) {
    // The platform code prints as an unsigned number, so a system error of -1 shows as
    // 18446744073709551615.
    return "result.code=" + to_string(static_cast<int>(result.code)) +
           ", result.platform_code=" + to_string(result.platform_code);
}

std::string describe(uint64_t id, const std::string& name, const std::string& type, const std::string& domain,
                     bool more) {
    return "browserRequestId=" + to_string(id) + ", name='" + name + "', type='" + type + "', domain='" + domain +
           "', more=" + to_string(more);
}

// An entry with an empty value shows its key alone: a map of a to "1" and b to "" gives "a=1, b".
std::string describe(const TxtMap& txt) {
    std::string text;
    for (const auto& [key, value] : txt) {
        if (!text.empty()) text += ", ";
        // Going through c_str() ends the key at its first zero byte, and the value below likewise,
        // so that binary TXT data cannot cut off the rest of the line.
        text += key.c_str();
        if (!value.empty()) text += std::string("=") + value.c_str();
    }
    return text;
}

}  // namespace

QFBonjourDebugDelegate::QFBonjourDebugDelegate() : output_([](const char* line) { std::fputs(line, stderr); }) {}

void QFBonjourDebugDelegate::print(const std::string& text) const {
    constexpr size_t kLongestLine = 1023;
    // The newline counts toward the limit, so 1022 bytes is the longest text written whole with
    // its newline. The pointer leads into a temporary and is valid only until the output returns.
    output_((text + "\n").substr(0, kLongestLine).c_str());
}

void QFBonjourDebugDelegate::QFBonjourDidNotStart(const ResultValue& result) {
    print("QFBonjourDidNotStart( " + describe(result) + " )");
}

void QFBonjourDebugDelegate::QFBonjourDidNotStop(const ResultValue& result) {
    print("QFBonjourDidNotStop( " + describe(result) + " )");
}

void QFBonjourDebugDelegate::QFBonjourDidPublishService(uint64_t id, const std::string& fullName) {
    print("QFBonjourDidPublishService( serviceId=" + to_string(id) + ", name='" + fullName + "' )");
}

void QFBonjourDebugDelegate::QFBonjourDidStopPublishService(uint64_t id, const ResultValue& result) {
    print("QFBonjourDidStopPublishService( serviceId=" + to_string(id) + ", " + describe(result) + " )");
}

void QFBonjourDebugDelegate::QFBonjourBrowserDidAddService(uint64_t id, const std::string& name,
                                                           const std::string& type, const std::string& domain,
                                                           bool more) {
    print("QFBonjourBrowserDidAddService( " + describe(id, name, type, domain, more) + " )");
}

void QFBonjourDebugDelegate::QFBonjourBrowserDidRemoveService(uint64_t id, const std::string& name,
                                                              const std::string& type, const std::string& domain,
                                                              bool more) {
    print("QFBonjourBrowserDidRemoveService( " + describe(id, name, type, domain, more) + " )");
}

void QFBonjourDebugDelegate::QFBonjourDidResolveService(uint64_t id, const std::string& ip, bool isIPv6, uint16_t port,
                                                        const TxtMap& txt) {
    print("QFBonjourDidResolveService( resolveRequestId=" + to_string(id) + ", ip='" + ip +
          "', isIPv6=" + to_string(isIPv6) + ", port=" + to_string(port) + ", txt='" + describe(txt) + "' )");
}

}  // namespace qf::zeroconf::bonjour
