#include "platform/http/request.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/http/error.h"
#include "platform/http/proxy_list.h"

namespace qf::platform {
namespace {

HttpUrl url(const char* text) {
    return *HttpUrl::parse(text);
}

TEST(HttpUrl, KeepsWhatARequestNeeds) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://example.test", "http://example.test/"},
        {"HTTPS://example.test:443/a?b=c#d", "https://example.test/a?b=c"},
        {"https://user:secret@example.test:80/", "https://example.test:80/"},
        {"http://[::1]:8080/a b/%41\xC3\xA9", "http://[::1]:8080/a%20b/%41%c3%a9"},
    };
    for (const auto& [given, kept] : cases) EXPECT_EQ(url(given).text(), kept);
    EXPECT_EQ(url("https://example.test").port, 443);
    EXPECT_EQ(url("http://example.test/a/b?c").resolve("../d e")->text(), "http://example.test/d%20e");
}

TEST(HttpUrl, RefusesTheRest) {
    for (const char* text : {"", "example.test/a", "http://", "http://a:70000/", "http://a/b\r\nc: d"}) {
        EXPECT_EQ(HttpUrl::parse(text).error(), HttpError::invalidUrl) << text;
    }
    for (const char* text : {"ftp://a/", "file:///etc/passwd", "made-up://a/"}) {
        EXPECT_EQ(HttpUrl::parse(text).error(), HttpError::unknownScheme) << text;
    }
}

TEST(HttpRequest, IsNeverRedirectedOutOfTls) {
    HttpRequest request{.url = url("http://a.test/")};
    EXPECT_TRUE(request.redirect(302, url("https://a.test/")));
    EXPECT_FALSE(request.redirect(302, url("http://a.test/")));
}

TEST(HttpRequest, KeepsItsSecretsFromOtherOrigins) {
    const std::pair<const char*, bool> cases[] = {
        {"http://A.test:80/b", true}, {"http://b.test/", false}, {"http://a.test:81/", false}};
    for (const auto& [destination, kept] : cases) {
        HttpRequest request{.url = url("http://a.test/"),
                            .headers = {{"authorization", "a"}, {"COOKIE", "b"}, {"X", "c"}}};
        ASSERT_TRUE(request.redirect(307, url(destination)));
        EXPECT_EQ(request.headers.size(), kept ? 3u : 1u) << destination;
    }
}

TEST(SystemProxyList, HoldsHostsAndPortsOnly) {
    unsetenv("http_proxy");
    unsetenv("https_proxy");
    setenv("HTTP_PROXY", "forged:1", 1);
    EXPECT_EQ(systemProxyList(), "");
    setenv("HTTPS_PROXY", "http://user:p@ss/word@secure:3128/", 1);
    EXPECT_EQ(systemProxyList(), "https=secure:3128");
    setenv("all_proxy", "any:8080", 1);
    EXPECT_EQ(systemProxyList(), "http=any:8080;https=secure:3128");
}

}  // namespace
}  // namespace qf::platform
