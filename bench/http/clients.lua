-- Both HTTP clients beside bare libcurl loops, on loopback.

local Bench = require "Bench"
local Host = require "HxHost"
local KSData = require "KSDataImp"
local Thread = require "QFCurrentThread"
local Yardsticks = require "HttpYardsticks"

local kMegabyte = 2 ^ 20
local server = Yardsticks.startServer()

-- The benchmark is one coroutine, which every event and pulse resumes.
local routine
local function resume(...)
    local ok, message = coroutine.resume(routine, ...)
    if ok then return end
    io.stderr:write(debug.traceback(routine, message), "\n")
    Host.exit(1)
end

-- Waits for a request to finish, closes it, and gives the length of its body.
local function awaitBody(onProgress)
    while true do
        local request, kind, first, second = coroutine.yield()
        assert(kind ~= "error", first)
        if kind == "progress" then onProgress(first, second) end
        if kind == "data" then
            local length = KSData.length(first)
            if first then first:close() end
            request:close()
            return length
        end
    end
end

local function largeDownload(name, client)
    local length = 256 * kMegabyte
    local url = server .. length
    local bare = Bench.bestSeconds(function() assert(Yardsticks.download(url) == length) end)
    local ours = Bench.bestSeconds(function()
        local request = client.getOrPut(url, {})
        assert(awaitBody() == length and request)
    end)
    Bench.atMost(name .. ": 256 MB download, time over a bare libcurl loop's", ours / bare, 1.5)
end

local function smallRequests(name, client)
    local count, inFlight, length = 10000, 64, 1024
    local url = server .. length
    local bare = Bench.bestSeconds(function() assert(Yardsticks.downloadMany(url, count, inFlight) == count * length) end)
    local ours = Bench.bestSeconds(function()
        local requests = {}
        for i = 1, count + inFlight do
            if i > inFlight then assert(awaitBody() == length) end
            if i <= count then requests[i] = client.getOrPut(url, {}) end
        end
    end)
    Bench.atLeast(name .. ": 1 KB requests, 64 in flight, rate over a bare multi loop's", bare / ours, 0.5)
end

local kUploadBytes = 3 * 2 ^ 30

-- Sends a sparse file of 3 GB. Gives the seconds from the request to its answer, and the heap's bytes before it.
local function upload(client, onProgress)
    local path = os.tmpname()
    assert(os.execute(("truncate --size=%.0f %s"):format(kUploadBytes, path)) == 0)
    collectgarbage()
    local heapBefore, start = Yardsticks.heapBytes(), Bench.now()
    local request = client.getOrPut(server .. 0, { requestMethod = "PUT", dataFormat = "filePath", sendProgress = 1 }, path)
    os.remove(path)
    awaitBody(onProgress or function() end)
    assert(request)
    return Bench.now() - start, heapBefore
end

local function hugeUpload(name, client)
    local peak, lastDone, wrongEvents = 0, 0, 0
    local _, before = upload(client, function(done, total)
        if total ~= kUploadBytes or done < lastDone then wrongEvents = wrongEvents + 1 end
        lastDone, peak = done, math.max(peak, Yardsticks.heapBytes())
    end)
    assert(lastDone == kUploadBytes)
    Bench.atMost(name .. ": 3 GB upload, progress events with wrong figures", wrongEvents, 0)
    Bench.atMost(name .. ": 3 GB upload, heap growth in MB", math.max(peak - before, 0) / kMegabyte, 2)
end

-- The best of three uploads for each client, taken in turns: the page cache of a sparse file costs more to fill
-- while the machine's memory is cold, whichever client fills it.
local function uploadTimes(clients)
    local best = { native = math.huge, curl = math.huge }
    for round = 1, 3 do
        for _, name in ipairs(round % 2 == 1 and { "native", "curl" } or { "curl", "native" }) do
            best[name] = math.min(best[name], upload(clients[name]))
        end
    end
    Bench.atMost("native: 3 GB upload, best time over the curl client's, in turns", best.native / best.curl, 1.5)
end

-- The quietest of three seconds, since one of them may see the idle connections being closed.
local function idle(name)
    local least = math.huge
    for _ = 1, 3 do
        local before = Bench.cpuSeconds()
        Thread.requestPulseAfterDelay(1)
        coroutine.yield()
        least = math.min(least, Bench.cpuSeconds() - before)
    end
    Bench.atMost(name .. ": idle afterwards, per cent of one core", 100 * least, 0.5)
end

routine = coroutine.create(function()
    local clients = {}
    for _, name in ipairs { "native", "curl" } do
        clients[name] = require("QFHttpClientImp_" .. name)
        clients[name].registerCompletionHandler(resume)
        for _, measure in ipairs { largeDownload, smallRequests, hugeUpload, idle } do measure(name, clients[name]) end
    end
    uploadTimes(clients)
    Host.exit(0)
end)

Thread.registerPulseHandler(resume)
Host.stayAlive()
resume()
