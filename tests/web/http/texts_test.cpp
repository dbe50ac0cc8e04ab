#include <gtest/gtest.h>

#include "web/http/curl/request.h"
#include "web/http/curl/system_proxy.h"

namespace qf::http {
namespace {

TEST(ProxyList, PrefersTheEntryForHttps) {
    const std::pair<const char*, ProxyAddress> cases[] = {
        {"proxy:8080", {"proxy", 8080}},
        {"http=a:80;https=b:443", {"b", 443}},
        {"https=b:443;c:3128", {"b", 443}},
        {"c:3128;https=b:443", {"b", 443}},
        {" c:1\td:2;;", {"c", 1}},
        {"https://a:1 https=http://b:2", {"b", 2}},
        {"https=a:1;https=b:x;https=[::1]:2", {"a", 1}},
        {"https=b", {"b", 0}},
        {"https=b:99999999999999999999", {"b", 0}},
        {"https=b:65536", {"b", 0}},
        {"http=a:80", {}},
        {"http://a:80/", {}},
        {"", {}},
        {":", {}},
        {"::", {}},
    };
    for (const auto& [list, proxy] : cases) EXPECT_EQ(chooseProxy(list), proxy) << list;
}

TEST(LoggedUrl, HidesThePasswordAndNothingElse) {
    const std::string mask = kMaskedSecret;
    const std::pair<std::string, std::string> cases[] = {
        {"http://me:secret@host:81/a@b", "http://me:" + mask + "@host:81/a@b"},
        {"me:se@c:ret@host", "me:" + mask + "@host"},
        {"http:/me:secret@host", "http:/me:" + mask + "@host"},
        {"http://me:se/cret@host/", "http://me:" + mask + "@host/"},
    };
    for (const auto& [url, shown] : cases) EXPECT_EQ(withoutPassword(url), shown);
    for (const char* url : {"", "http://", "http://me@host:81/", "http://host:81/a:b@c", "http://[::1]:81/a@b"}) {
        EXPECT_EQ(withoutPassword(url), url);
    }
}

}  // namespace
}  // namespace qf::http
