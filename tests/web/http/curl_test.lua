-- What only the curl client has: its log, its bandwidth limit and its switch for certificates.

local Check = require "Check"
local Clients = require "Clients"
local Capabilities = require "QFCapabilitiesImp"
local url, headers = Clients.url, Clients.headers
local Tests = {}

local kMask = ("X"):rep(25)

-- A request's whole log as "level message" lines, in the order of arrival.
local function logOf(client, address, options, data)
    local inbox, log = client.start(address, options, data), "\n"
    for _, entry in ipairs(client.finish(inbox).log) do log = log .. table.concat(entry, " ") .. "\n" end
    -- The statistics are written after the last event, and their two lines may arrive in either order.
    while not (log:find("KB/s%)\n") and (options.loggerLevel < 6 or log:find("Times: "))) do
        log = log .. table.concat({ select(2, inbox:next()) }, " ") .. "\n"
    end
    return log
end

Tests.testTraceLog = Clients.test("curl", function(client)
    local address = Clients.server .. "/bytes?n=%35"
    local log = logOf(client, address, {
        loggerLevel = 99, timeout = 7.9, manuallyManageCookies = true, followRedirects = false, sendProgress = -1,
        dataFormat = "filePath", offset = 3, length = 4, debugNativeError = 0, bandwidthRateLimit = 100,
        requestMethod = "GET", requestHeaders = headers("X-Long", ("a"):rep(6000)),
    })
    local shown, proxy = Clients.server .. "/bytes?n=%%35", Clients.server:sub(#"http://" + 1)
    for _, line in ipairs {
        "trace setLoggerLevel_L: 99 (trace)", "trace setRequestTimeout_L: 7", "trace setManuallyManageCookies_L: true",
        "trace setFollowRedirects_L: false", "trace setSendProgress_L: forceIndeterminate",
        "trace setDataFormat_L: dataIsFile 1, postOffset 2, postLength 4", "trace setDebugNativeError_L: 0",
        "trace setBandwidthRateLimit_L: 100KB/s", "trace setRequestMethod_L: GET",
        "trace addRequestHeader_L: X-Long: " .. ("a"):rep(6000), "trace getOrPut_L: GET " .. shown,
        "info Using system HTTPS proxy: " .. proxy,
    } do
        Check.contains(log, "\n" .. line .. "\n")
    end
    Check.contains(log, "\ninfo Download: GET " .. shown .. " - 5 bytes in ")
    assert(log:find("getOrPut_L") < log:find("setLoggerLevel_L"), "log events jump the queue")
end)

-- Tests run in the order of their names, and this one must make the first request of the process.
Tests.testAFirstRequestLogsVersionAndProxyList = Clients.test("curl", function(client)
    local first = logOf(client, url("port"), { loggerLevel = 4 })
    Check.contains(first, "\ninfo libcurl/")
    Check.contains(first, "\ninfo Using system proxy list: http=127.0.0.1:")
    local second = logOf(client, url("port"), { loggerLevel = 4 })
    Check.equal(second:find("libcurl/") or second:find("proxy list"), nil, second)
end)

Tests.testLevels = Clients.test("curl", function(client)
    Check.equal(client.fetch(Clients.refusingServer).log, {})
    local log = client.fetch(Clients.refusingServer, { loggerLevel = 3 }).log
    Check.equal({ #log, log[1][1], log[2][1] }, { 2, "error", "error" })
    Check.contains(log[1][2] .. log[2][2], "OnErrorReceived: Couldn't connect to server (Failed to connect")
    Check.contains(log[1][2] .. log[2][2], "] (GET " .. Clients.refusingServer .. ")")
end)

Tests.testLogsHoldNoSecrets = Clients.test("curl", function(client)
    client.module.setProxyCredentials("me", "secret")
    local options = {
        loggerLevel = 6,
        requestHeaders = headers("Authorization", "secret", "proxy-AUTHORIZATION", "secret", "cookie", "a=secret"),
    }
    for _, address in ipairs { url("echo"), Clients.refusingServer, "http://far.test/echo", "http://:bad" } do
        local log = logOf(client, (address:gsub("//", "//me:secret@")), options)
        Check.equal(log:find("secret"), nil, log)
        Check.contains(log, "addRequestHeader_L: Authorization: " .. kMask .. "\n")
        Check.contains(log, "getOrPut_L: GET http://me:" .. kMask .. "@")
    end
    client.module.setProxyCredentials()
end)

Tests.testSkippingVerification = Clients.test("curl", function(client)
    local function set(value) Capabilities.setCapability("Http.skipSSLVerification", value) end
    for _, case in ipairs { { "1", "header data" }, { "yes", "error" }, { "true", "header data" }, { nil, "error" } } do
        set(case[1])
        Check.equal(client.fetch(url("echo", nil, Clients.secureServer)).kinds, case[2], case[1])
    end

    set("true")
    client.module.setProxyCredentials("us:er%41", "p@ss%42")
    Check.contains(client.echo({}, nil, "https://far.test/echo"), "GET /echo HTTP/1.1\r\nHost: far.test\r\n")
    client.module.setProxyCredentials()
    set(nil)
end)

Tests.testTheNativeClientAlwaysVerifies = Clients.test("native", function(client)
    Capabilities.setCapability("Http.skipSSLVerification", "true")
    Check.equal(client.fetch(url("echo", nil, Clients.secureServer)).error.errorCode, "12175")
    Capabilities.setCapability("Http.skipSSLVerification", nil)
end)

-- A limit can only make a transfer slower, so a busy machine cannot fail this.
Tests.testFinishedRequestsKeepTheirShareOfTheBandwidth = Clients.test("curl", function(client)
    local function secondsToUpload(bytes, limit)
        local options = { requestMethod = "PUT", bandwidthRateLimit = limit, timeout = 0, loggerLevel = 6 }
        return tonumber(logOf(client, url("port"), options, ("a"):rep(bytes)):match("Times: total (.-);"))
    end
    for _ = 1, 3 do client.fetch(url("port"), { bandwidthRateLimit = 1 }) end
    assert(secondsToUpload(300 * 1024, 1000) > 0.8, "a quarter of 1000 KB/s")
    assert(secondsToUpload(1300, 2) > 0.8, "less than 1 KB/s is still a limit")
end)

return Tests
