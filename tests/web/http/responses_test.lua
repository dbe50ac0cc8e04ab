-- One table of responses and failures, through both clients.

local Check = require "Check"
local Clients = require "Clients"
local url, pattern = Clients.url, Clients.pattern
local Tests = {}

local function raw(text, after) return url("raw", { text = text, ["then"] = after }) end

local function answer(status, body) return { kinds = "header data", status = status, body = body } end
local function failure(code, message) return { kinds = "error", code = code, message = message } end
local function lateFailure(code) return { kinds = "header error", status = "200", code = code } end

local kPartOfABody = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"
local kImpatient = { timeout = 2 }
local kHead = { requestMethod = "HEAD" }
local kOverlongLine = failure("27", "A line of the response's head has 102400 bytes or more")
local kOverlongHeads = failure("56")

-- Made only when it is sent: the top level of a test file runs twice, and has little time.
local function moreThanSocketsHold() return pattern(16e6) end

local cases = {
    binary = { url("bytes", { n = 300000 }), both = answer("200", pattern(300000)) },
    chunked = { url("chunked", { n = 300000 }), both = answer("200", pattern(300000)) },
    untilClosed = { raw("HTTP/1.0 200 OK\r\nA: b\r\n\r\nall"), both = answer("200", "all") },
    notFound = { url("bytes", { n = 9, status = 404 }), both = answer("404", pattern(9)) },
    empty = { url("bytes", { n = 0 }), native = answer("200", ""), curl = answer("200", nil) },
    head = { url("bytes", { n = 9 }), { requestMethod = "HEAD" }, native = answer("200", ""), curl = answer("200", nil) },
    headWithData = {
        url("bytes", { n = 9 }), { requestMethod = "HEAD" }, "data",
        native = answer("200", ""), curl = answer("200", nil),
    },
    interim = {
        raw("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok"),
        both = answer("201", "ok"),
    },
    compressed = {
        raw("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 2\r\n\r\nas"), both = answer("200", "as"),
    },
    answeredEarly = {
        url("early", { status = 413 }), { requestMethod = "PUT" }, moreThanSocketsHold, both = answer("413", "early"),
    },
    redirectUnasked = {
        url("hops", { n = 10 }), { followRedirects = false },
        native = answer("200", "arrived"), curl = answer("302", "moved"),
    },
    redirectToNowhere = {
        raw("HTTP/1.1 302 Found\r\nLocation: \r\nContent-Length: 5\r\n\r\nmoved"), both = answer("302", "moved"),
    },
    redirectsWithoutEnd = {
        url("hops", { n = 11 }), { followRedirects = true }, native = failure("12156"), curl = answer("302", "moved"),
    },
    longerThanTheTimeout = {
        url("chunked", { n = 500000, size = 5000, pause = 0.025 }), kImpatient,
        both = answer("200", pattern(500000)),
    },
    timeoutThatWouldWrap = {
        url("chunked", { n = 2, size = 1, pause = 1 }), { timeout = 4294968 }, both = answer("200", pattern(2)),
    },
    timeoutOfHalfASecond = {
        url("chunked", { n = 2, size = 1, pause = 1 }), { timeout = 0.5 }, both = answer("200", pattern(2)),
    },
    timeoutAsText = {
        url("chunked", { n = 1, pause = 2.5 }), { timeout = "1" }, both = answer("200", pattern(1)),
    },

    badUrl = { "http://", native = failure("12005"), curl = failure("3") },
    unknownScheme = { "made-up://127.0.0.1/", native = failure("12006"), curl = failure("1") },
    refused = { Clients.refusingServer, native = failure("12029"), curl = failure("7") },
    refusedUpload = {
        Clients.refusingServer, { requestMethod = "POST" }, "data", native = failure("12029"), curl = failure("7"),
    },
    selfSigned = { url("bytes", { n = 1 }, Clients.secureServer), native = failure("12175"), curl = failure("60") },
    noAnswer = { raw(""), native = failure("12030"), curl = failure("52") },
    notHttp = { raw("220 mail ready\r\n\r\n"), native = failure("12152"), curl = failure("1") },
    -- Lengths with the line break.
    longestHeaderLine = { url("long_header", { n = 102399 }), native = answer("200", ""), curl = answer("200", nil) },
    overlongHeaderLine = { url("long_header", { n = 102400 }), native = failure("12152"), curl = kOverlongLine },
    overlongStatusLine = { url("long_status", { n = 200000 }), native = failure("12152"), curl = kOverlongLine },
    overlongStatusLineOfHead = {
        url("long_status", { n = 200000 }), kHead, native = failure("12152"), curl = kOverlongLine,
    },
    overlongHead = { url("long_header", { n = 90000, count = 4 }), native = failure("12152"), curl = failure("56") },
    -- libcurl's limit on the heads of a response, which it applies to a line only after passing the line on.
    longestHead = { url("head_of", { size = 307200, body = 9 }), both = answer("200", pattern(9)) },
    overlongByItsBlankLine = { url("head_of", { size = 307201 }), native = failure("12152"), curl = kOverlongHeads },
    overlongByItsBlankLineOfHead = {
        url("head_of", { size = 307201 }), kHead, native = failure("12152"), curl = kOverlongHeads,
    },
    overlongWithAnInterimHead = {
        url("head_of", { size = 307201, interim = "yes" }), native = failure("12152"), curl = kOverlongHeads,
    },
    cutInTheHead = { raw("HTTP/1.1 200 OK\r\nA: b\r\n"), native = failure("12030"), curl = failure("18") },
    cutInTheBody = { raw(kPartOfABody), native = lateFailure("12030"), curl = lateFailure("18") },
    stalledBeforeTheHead = { raw("", "stall"), kImpatient, native = failure("12002"), curl = failure("28") },
    stalledInTheBody = { raw(kPartOfABody, "stall"), kImpatient, native = lateFailure("12002"), curl = lateFailure("28") },
    emptyMethod = { url("echo"), { requestMethod = "" }, native = failure("87"), curl = failure("43") },
    forgedMethod = {
        url("echo"), { requestMethod = "GET /port HTTP/1.1\r\nX:" }, native = failure("87"), curl = failure("43"),
    },
}

local function checkError(client, result, label)
    Check.equal(result.error.errorMessage, result.message, label)
    local codeString = result.error.errorCode == "28" and "qf_err_timeout" or ""
    Check.equal(result.error.errorCodeString, client.pick { curl = codeString }, label)
    if client.name == "native" then Check.equal(result.message:sub(-3), ".\r\n", label) end
end

-- All at once, so that the waits overlap.
Tests.testCases = Clients.test("native", function(native)
    local runs = {}
    for _, client in ipairs { native, Clients.named("curl") } do
        for name, case in pairs(cases) do
            local body = type(case[3]) == "function" and case[3]() or case[3]
            runs[#runs + 1] = { client, case, name .. ", " .. client.name, client.start(case[1], case[2], body) }
        end
    end
    for _, run in ipairs(runs) do
        local client, case, name, inbox = unpack(run)
        local result = client.finish(inbox)
        local code = result.error and result.error.errorCode
        local expected = case.both or client.pick(case)
        local outcome = { kinds = result.kinds, status = result.status, body = result.body, code = code }
        outcome.message = expected.message and result.message
        Check.equal(outcome, expected, name)
        Check.equal(result.progress, {}, name)
        if result.error then checkError(client, result, name) end
    end
end)

Clients.testBoth(Tests, "RawHeaders", function(client)
    local fields = "X-MixedCase: a\r\nX-MixedCase: b\r\nContent-Length: 0\r\n"
    local head = "HTTP/1.1 200 Fine\r\n" .. fields .. "\r\n"
    Check.equal(client.fetch(raw(head)).raw, client.pick { native = head, curl = fields })
end)

Clients.testBoth(Tests, "DownloadProgress", function(client)
    local function progress(path, mode, total)
        local events = client.fetch(url(path, { n = 300000 }), { sendProgress = mode }).progress
        -- The curl client may report before it has seen the head.
        while client.name == "curl" and events[1][2] ~= total do Check.equal(table.remove(events, 1), { 0, 0 }) end
        Check.equal({ events[1], events[#events] }, { { 0, total }, { 300000, total } })
        for i = 2, #events do
            local step = events[i][1] - events[i - 1][1]
            assert(events[i][2] == total and step >= 0 and step <= client.pick { native = 131072, curl = 300000 })
        end
    end
    progress("bytes", 1, 300000)
    progress("bytes", -1, -1)
    progress("chunked", 1, client.pick { native = 0, curl = -1 })
end)

Clients.testBoth(Tests, "SimulatedErrorLetsTheTransferGoOn", function(client)
    for code, text in pairs { [5] = "Access is denied.\r\n", [-77777] = "" } do
        local inbox = client.start(url("bytes", { n = 1 }), { debugNativeError = code })
        local result = client.finish(inbox)
        Check.equal({ result.kinds, result.error.errorCode }, { "error", tostring(code) })
        Check.equal(result.message, client.pick { native = text, curl = "" })
        Check.equal(client.finish(inbox).kinds, "header data")
    end
end)

-- Earlier tests have left idle connections, and a request may be given any of them.
Clients.testBoth(Tests, "ConnectionsAreUsedAgain", function(client)
    local kMostIdleConnections, seen = 64, {}
    for _ = 0, kMostIdleConnections do
        local port = client.fetch(url("port")).body
        if seen[port] then return end
        seen[port] = true
    end
    error("every request made a connection of its own")
end)

Clients.testBoth(Tests, "ClosingTheProxyAfterTheHead", function(client)
    local inbox = client.start(url("held", { gate = client.name }))
    Check.equal(inbox:next(), "header")
    inbox.request:close()
    local fate = client.fetch(url("open", { gate = client.name })).body
    Check.equal({ fate, #inbox }, { client.pick { native = "complete", curl = "abandoned" }, 0 })
end)

return Tests
