-- What both clients send: headers, bodies, cookies and proxy logins.

local Check = require "Check"
local Clients = require "Clients"
local KSData = require "KSDataImp"
local url, pattern, headers = Clients.url, Clients.pattern, Clients.headers
local Tests = {}

local function lacks(text, fragment) Check.equal(text:find(fragment, 1, true), nil, text) end

Clients.testBoth(Tests, "Surface", function(client)
    local module = client.module
    Check.equal(module.supportsFileAndOffset, true)
    Check.raises("string expected", module.getOrPut, 5, {})
    Check.raises("table expected", module.getOrPut, url("echo"))
    Check.raises("function expected", module.registerCompletionHandler, "handler")
    Check.raises("registerCompletionHandler: must be called only once per thread", module.registerCompletionHandler, print)
    local class = client.pick { native = "QFHttpClientImpWin_Callback", curl = "QFHttpRequest" }
    Check.equal(tostring(client.fetch(url("echo")).request), "< RCObject Proxy: " .. class .. " >")
end)

Clients.testBoth(Tests, "Headers", function(client)
    local head = client.echo { requestHeaders = headers("X-List", "a", "x-list", 5, "X-Empty", "", "Accept", "a/b") }
    Check.contains(head, client.pick { native = "X-List: a, 5\r\nX-Empty: \r\n", curl = "X-List: a\r\nx-list: 5\r\n" })
    Check.contains(head, "Accept: a/b\r\n")

    head = client.echo({ requestMethod = "POST" }, pattern(2e6))
    lacks(head, "Expect")
    Check.contains(head, "Accept: */*\r\n")
    if client.name == "native" then
        lacks(head, "Content-Type")
        Check.contains(head, "User-Agent: FIX ME USER AGENT FIXME(12.0;Windows;6.3)\r\n")
        Check.contains(head, "Pragma: no-cache\r\nCache-Control: no-cache\r\n")
    end
end)

Clients.testBoth(Tests, "AnInvalidHeaderEndsTheList", function(client)
    for _, invalid in ipairs {
        "X-Bad: text", { header = "X-Bad" }, { header = true, value = "a" },
        { header = "X-Bad", value = "a\r\nX-Forged: b" }, { header = "X-Bad\n", value = "a" },
        { header = "X-Bad", value = "a\0b" },
    } do
        local list = headers("Y-Before", "a", "", "", "X-After", "b")
        list[2] = invalid
        local head = client.echo { requestHeaders = list }
        Check.contains(head, "Y-Before: a\r\n")
        lacks(head, "X-")
    end
end)

Clients.testBoth(Tests, "Slices", function(client, t)
    local bytes = "01234\0006789"
    local path = Check.writeFile(Check.tempFolder(t) .. "/bödy", bytes)
    local slices = {
        { sent = bytes },
        { offset = 1, sent = bytes },
        { offset = 3.9, length = 4, sent = "234\0" },
        { offset = 8, length = 1e30, sent = "789" },
        { offset = "8", length = -1, sent = bytes },
        { offset = 11, sent = "" },
        { length = 0, sent = client.pick { native = "", curl = bytes } },
    }
    for format, data in pairs { text = bytes, blob = KSData.make(bytes), filePath = path } do
        for i, slice in ipairs(slices) do
            local options = { requestMethod = "PUT", dataFormat = format, offset = slice.offset, length = slice.length }
            local head, body = client.echo(options, data)
            Check.equal({ head:match("^%S+"), body }, { "PUT", slice.sent }, format .. " " .. i)
        end
        for _, offset in ipairs { 0, -1, 0 / 0, 12, 1e30 } do
            local options = { requestMethod = "POST", dataFormat = format, offset = offset }
            Check.raises("Error, offset greater than length", client.module.getOrPut, url("echo"), options, data)
        end
    end
end)

Clients.testBoth(Tests, "RefusedBodies", function(client, t)
    local getOrPut, folder = client.module.getOrPut, Check.tempFolder(t)
    local closed = KSData.make("a")
    closed:close()
    for _, data in ipairs { 5, {}, closed } do
        Check.raises("Invalid data type at argument #3", getOrPut, url("echo"), { requestMethod = "PUT" }, data)
    end
    for _, path in ipairs { folder .. "/100%s", folder } do
        local results = { getOrPut(url("echo"), { requestMethod = "PUT", dataFormat = "filePath" }, path) }
        Check.equal(results, { "error", "fileio", path, "File not found file " .. path })
    end
end)

Clients.testBoth(Tests, "WhichMethodsHaveBodies", function(client)
    for _, method in ipairs { "PATCH", "DELETE", "GET" } do
        local head, body = client.echo({ requestMethod = method }, "data")
        Check.equal({ head:match("^%S+"), body }, { method, client.pick { native = "data", curl = "" } })
    end
    if client.name == "native" then
        Check.contains(client.echo { requestMethod = "POST" }, "Content-Length: 0\r\n")
    else
        Check.raises("Invalid data type at argument #3", client.module.getOrPut, url("echo"), { requestMethod = "POST" })
    end
end)

Clients.testBoth(Tests, "UploadProgress", function(client)
    for mode, total in pairs { [1] = 200000, [-1] = -1 } do
        local result = client.fetch(url("echo"), { requestMethod = "POST", sendProgress = mode }, pattern(200000))
        Check.equal(result.body:sub(-200000), pattern(200000))
        local events = result.progress
        if client.name == "native" then
            Check.equal(events, { { 0, total }, { 0, total }, { 131072, total }, { 200000, total } })
        else
            Check.equal({ events[1], events[#events] }, { { 0, total }, { 200000, total } })
        end
    end
end)

Clients.testBoth(Tests, "AHugeFileThatShrinksFailsTheRequest", function(client, t)
    -- Far more than the sockets hold while the server reads nothing, so the file shrinks before it is read that far.
    -- It ends halfway through a chunk, whose second half cannot be read.
    local path, left = Check.tempFolder(t) .. "/sparse", 64 * 2 ^ 20 + 2 ^ 16
    Check.output("truncate", "--size=5G", path)
    local options = { requestMethod = "PUT", dataFormat = "filePath", sendProgress = 1 }
    local inbox = client.start(url("sink", { gate = "sink" .. client.name }), options, path)
    Check.equal({ inbox:next() }, { "progress", 0, 5 * 2 ^ 30 })
    Check.output("truncate", "--size=" .. left, path)
    client.fetch(url("open", { gate = "sink" .. client.name }))
    local result = client.finish(inbox)
    Check.equal({ result.kinds, result.error.errorCode }, { "error", client.pick { native = "5", curl = "26" } })
    -- Progress counts only bytes that were read: the native client reports every chunk, the curl client now and then.
    local reported = (result.progress[#result.progress] or { 0 })[1]
    Check.equal(reported <= left, true, "last progress " .. reported)
    if client.name == "native" then Check.equal(reported, left - 2 ^ 16) end
end)

Clients.testBoth(Tests, "Cookies", function(client)
    local function sends(name, manually)
        local options = { requestHeaders = headers(name, "own=1"), manuallyManageCookies = manually }
        return client.echo(options):find("own=1") ~= nil
    end
    Check.equal({ sends("Cookie"), sends("Cookie", true), sends("cookie") }, { client.name == "curl", true, true })

    -- The native client's cookies last through a request's redirects, the curl client's as long as the process.
    local redirected = client.fetch(url("redirect", { to = "/echo", cookie = "given=1" })).body:find("Cookie: given=1")
    local later = client.echo():find("Cookie: given=1")
    Check.equal({ redirected ~= nil, later ~= nil }, client.pick { native = { true, false }, curl = { false, true } })
end)

Clients.testBoth(Tests, "ProxyLogin", function(client)
    local plain, secure = url("echo", nil, "http://far.test"), url("echo", nil, "https://far.test")
    local function outcome(address)
        local result = client.fetch(address)
        return result.kinds .. " " .. (result.status or result.error.errorCode)
    end
    local function checkRefused()
        Check.equal(client.fetch(plain).body, "who are you?")
        Check.equal(outcome(plain), "header data 407")
        Check.equal(outcome(secure), client.pick { native = "header data 407", curl = "error 56" })
    end
    checkRefused()

    client.module.setProxyCredentials("us:er%41", "p@ss%42")
    local head, body = client.echo({ requestMethod = "POST" }, pattern(300000), plain)
    Check.equal({ head:match("^[^\r]*"), body }, { "POST http://far.test/echo HTTP/1.1", pattern(300000) })
    Check.equal(outcome(secure), client.pick { native = "error 12175", curl = "error 60" })
    Check.equal(outcome("https://forbidden.test/"), client.pick { native = "error 12029", curl = "error 56" })
    lacks(client.echo(), "Proxy-Authorization")

    client.module.setProxyCredentials("us:er%41", 5)
    checkRefused()
    client.module.setProxyCredentials()
end)

Tests.testRedirectedBodies = Clients.test("native", function(client)
    local data = pattern(300000)
    for _, case in ipairs {
        { 301, "POST", "GET" }, { 302, "POST", "GET" }, { 302, "PUT", "PUT" }, { 303, "PUT", "GET" },
        { 307, "POST", "POST" }, { 308, "PATCH", "PATCH" },
    } do
        local status, method, arrives = unpack(case)
        for _, path in ipairs { "redirect", "early" } do
            local head, body = client.echo({ requestMethod = method }, data, url(path, { status = status, to = "/echo" }))
            Check.equal({ head:match("^%S+"), body }, { arrives, arrives == "GET" and "" or data }, path .. status)
        end
    end
end)

Tests.testOnlyARefusedRedirectNamesItsUrl = Clients.test("native", function(client)
    local function errorOf(address)
        local details = client.fetch(address).error
        return { details.errorCode, details.redirectURL }
    end
    Check.equal(errorOf(url("hops", { n = 12 })), { "12156", url("hops", { n = 1 }) })
    Check.equal(errorOf(url("redirect", { to = "file:///etc/passwd" })), { "12156", "file:///etc/passwd" })
    Check.equal(errorOf(url("redirect", { to = Clients.refusingServer })), { "12029" })
end)

return Tests
