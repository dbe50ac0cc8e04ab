-- RTMFP from Lua on loopback, beside bare UDP.

local BareUdp = require "BareUdp"
local Bench = require "Bench"
local Host = require "HxHost"
local Instance = require "QFRtmfpInstanceImp"
local KSData = require "KSDataImp"
local Thread = require "QFCurrentThread"

local kGuid = ("0"):rep(32)
local kJson = '{"_qfrtmfp_guid":"' .. kGuid .. '"}'
local kMegabyte = 1000000
local kRuns = 5

local main
local function resume(...)
    local ok, message = coroutine.resume(main, ...)
    if ok then return end
    io.stderr:write(debug.traceback(main, message), "\n")
    Host.exit(1)
end

local function ignore() end

local function await(instance, method, ...)
    local observable = instance[method](instance, resume, ...)
    local kind, value = coroutine.yield()
    assert(kind == "done", value and value.errorMessage)
    observable:close()
end

local server, client = Instance("server", 0, true), Instance("client", 0, true)
local onMessage
server:registerCompletionHandler(function(event, _, _, _, _, payload)
    if event == "incoming" then onMessage(payload) end
end)
Thread.registerPulseHandler(function() resume() end)

local function openFlow(name, port, capacity)
    await(client, "openFlow", name, "127.0.0.1", port, "normal", capacity)
end

--- The seconds until `count` messages of one megabyte have arrived.
local function transfer(flow, count)
    local payload, missing = KSData.make(("x"):rep(kMegabyte)), count
    onMessage = function(received)
        received:close()
        missing = missing - 1
        if missing == 0 then resume() end
    end
    local start = Bench.now()
    for _ = 1, count do client:request(ignore, kGuid, flow, kJson, payload, false) end
    coroutine.yield()
    return Bench.now() - start
end

local function roundTrips(flow, count)
    local payload, request = KSData.make(("x"):rep(40)), nil
    onMessage = function() server:request(ignore, kGuid, flow, kJson, payload, false):close() end
    local function onReply(kind)
        if kind == "data" then return end
        count = count - 1
        if count == 0 then return resume() end
        request = client:request(onReply, kGuid, flow, kJson, payload, true)
    end
    local start = Bench.now()
    request = client:request(onReply, kGuid, flow, kJson, payload, true)
    coroutine.yield()
    return Bench.now() - start
end

--- The best seconds of each function, which take turns so that they meet the same machine.
local function bestOfEach(...)
    local best = {}
    for _ = 1, kRuns do
        for i, work in ipairs { ... } do best[i] = math.min(best[i] or math.huge, work()) end
    end
    return unpack(best)
end

local function cpuPercentOfOneSecond()
    local before = Bench.cpuSeconds()
    Thread.requestPulseAfterDelay(1)
    coroutine.yield()
    return 100 * (Bench.cpuSeconds() - before)
end

main = coroutine.create(function()
    server:run()
    client:run()
    openFlow("deep", server:getInstancePort(), 10 * 2 ^ 20)
    openFlow("shallow", server:getInstancePort(), 256 * 2 ^ 10)

    local bare, deep, shallow = bestOfEach(
        function() return BareUdp.stream(100 * kMegabyte) end,
        function() return transfer("deep", 100) end,
        function() return transfer("shallow", 100) end)
    Bench.atLeast(("1 MB messages (%.0f MB/s) / a bare UDP stream (%.0f MB/s)"):format(100 / deep, 100 / bare), bare / deep, 0.5)
    Bench.atMost("time per packet with 10 MiB queued / with 1 MB queued", deep / shallow, 1.25)

    await(server, "openReturnFlow", "deep", "normal", 0)
    local trips = 5000
    local echo, requests = bestOfEach(
        function() return BareUdp.echo(trips) end,
        function() return roundTrips("deep", trips) end)
    Bench.atMost(("request round trip (%.0f us) / a bare UDP echo (%.0f us)"):format(1e6 * requests / trips, 1e6 * echo / trips),
        requests / echo, 4)

    cpuPercentOfOneSecond()
    Bench.atMost("CPU of an idle session, percent", cpuPercentOfOneSecond(), 0.5)
    local silent = Instance("silent", 0, true)
    client:openFlow(ignore, "blocked", "127.0.0.1", silent:getInstancePort(), "normal", 0)
    client:request(ignore, kGuid, "blocked", kJson, KSData.make("x"), false)
    Bench.atMost("CPU while a message waits for its flow, percent", cpuPercentOfOneSecond(), 0.5)
    Host.exit(0)
end)

resume()
Host.stayAlive()
