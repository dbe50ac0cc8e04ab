-- Requests between Lua processors: their rate, and what a processor costs while it rests and over a long life.
-- The rates need two free cores: on a busy machine both contestants measure the scheduler.

local Bench = require "Bench"
local Host = require "HxHost"
local KSData = require "KSDataImp"
local PingPong = require "PingPong"
local Processor = require "QFMessagingProcessor"
local Request = require "QFMessagingRequest"
local Thread = require "QFCurrentThread"

local kRuns = 7
local kPhoto = { id = 4711, name = "IMG_4711.jpg", exposure = 0.25, picked = true }

-- The measurements run in a coroutine, which the handlers resume.
local measuring

local function resume()
    local ok, message = coroutine.resume(measuring)
    if not ok then io.stderr:write(debug.traceback(measuring, message), "\n") end
    if coroutine.status(measuring) == "dead" then Host.exit(ok and 0 or 1) end
end

local onResponse
Thread.registerResponseDispatchHandler(function(...) onResponse(...) end)
Thread.registerPulseHandler(resume)

local function rest(seconds)
    Thread.requestPulseAfterDelay(seconds)
    coroutine.yield()
end

--- Has `worker` echo `value` `count` times with `inFlight` requests under way, and gives the seconds for each.
local function exchange(worker, value, count, inFlight)
    local open, sent, answered = {}, 0, 0
    local function send()
        local request = Request.create(worker, "echo", value)
        open[request:getRawRequestRef()] = request
        sent = sent + 1
    end
    function onResponse(raw, status, _, echo)
        assert(status == "done" and echo)
        -- The next request is entered first: Lua rehashes a table of exactly 256 keys each time that one is replaced.
        if sent < count then send() end
        open[raw]:close()
        open[raw] = nil
        answered = answered + 1
        if answered == count then resume() end
    end

    local start = Bench.now()
    for _ = 1, inFlight do send() end
    coroutine.yield()
    return (Bench.now() - start) / count
end

local function pingPong(count)
    return Bench.bestSeconds(function() PingPong(count) end, 1) / count
end

--- The median result of each function. They take turns, so that all meet the same machine. The best run would not do:
--- it is the one in which the scheduler happened to put both threads on one core.
local function medians(functions)
    local runs, results = {}, {}
    for name in pairs(functions) do runs[name] = {} end
    for _ = 1, kRuns do
        for name, run in pairs(functions) do table.insert(runs[name], run()) end
    end
    for name, figures in pairs(runs) do
        table.sort(figures)
        results[name] = figures[math.ceil(kRuns / 2)]
    end
    return results
end

local function measureRates(worker)
    local seconds = medians {
        bare = function() return pingPong(20000) end,
        single = function() return exchange(worker, kPhoto, 50000, 1) end,
        many = function() return exchange(worker, kPhoto, 100000, 256) end,
    }
    print(("round trips in microseconds: ping-pong %.2f, one at a time %.2f, 256 in flight %.2f"):format(
        seconds.bare * 1e6, seconds.single * 1e6, seconds.many * 1e6))
    Bench.atLeast("Lua requests one at a time, times the rate of a bare ping-pong", seconds.bare / seconds.single, 2)
    Bench.atLeast("Lua requests with 256 in flight, times the rate of a bare ping-pong", seconds.bare / seconds.many, 4)
end

local function measureBlobs(worker)
    local small, large = KSData.make(("x"):rep(1000)), KSData.make(("x"):rep(100e6))
    collectgarbage()
    local seconds = medians {
        small = function() return exchange(worker, small, 20000, 1) end,
        large = function() return exchange(worker, large, 20000, 1) end,
    }
    Bench.atMost("sending a KSData of 100 MB, times as long as one of 1 KB", seconds.large / seconds.small, 1.1)
end

local function measureLongLife(worker)
    exchange(worker, kPhoto, 100000, 256)
    local before = Bench.residentBytes()
    exchange(worker, kPhoto, 1000000, 256)
    Bench.atMost("growth of resident memory over a million requests, KB", (Bench.residentBytes() - before) / 1024, 500)
end

local function measureIdleProcessors()
    local kCount = 100
    local idlers, before = {}, Bench.residentBytes()
    for i = 1, kCount do
        idlers[i] = Processor.createForId("Echo.lua :: idler " .. i)
        exchange(idlers[i], kPhoto, 1, 1)
    end
    rest(0.1)
    Bench.atMost("resident memory of an idle processor, KB", (Bench.residentBytes() - before) / kCount / 1024, 300)

    local function cpuOfOtherThreads()
        return Bench.cpuSeconds() - Bench.threadCpuSeconds()
    end
    local start = cpuOfOtherThreads()
    rest(1)
    Bench.atMost("CPU time of 100 idle processors in a second, ms", (cpuOfOtherThreads() - start) * 1000, 0.1)
end

measuring = coroutine.create(function()
    -- First, while there is no freed memory for the processors to use.
    measureIdleProcessors()
    local worker = Processor.createForId "Echo.lua"
    measureRates(worker)
    measureLongLife(worker)
    measureBlobs(worker)
end)

Host.stayAlive()
resume()
