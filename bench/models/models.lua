-- Model deliveries beside pipelined requests, and memory under a server that outruns its client.

local Bench = require "Bench"
local HxHost = require "HxHost"
local Request = require "QFMessagingRequest"

local kPhoto = { id = 4711, name = "IMG_0042.jpg", rating = 4, picked = true }
local kCount, kInFlight, kRuns = 200000, 256, 5

local server = require("QFMessagingProcessor").createForId("Server.lua")
local factory = require("QFModels").openFactory(server)

local routine, onResponse
local function resume()
    local succeeded, message = coroutine.resume(routine)
    if succeeded then return end
    print(debug.traceback(routine, message))
    HxHost.exit(1)
end
require("QFCurrentThread").registerResponseDispatchHandler(function(raw) onResponse(raw) end)

local function secondsPerRequest()
    local open, sent, answered = {}, 0, 0
    local function send()
        local request = Request.create(server, "echo", kPhoto)
        open[request:getRawRequestRef()] = request
        sent = sent + 1
    end
    function onResponse(raw)
        if sent < kCount then send() end
        open[raw]:close()
        open[raw] = nil
        answered = answered + 1
        if answered == kCount then resume() end
    end

    local start = Bench.now()
    for _ = 1, kInFlight do send() end
    coroutine.yield()
    return (Bench.now() - start) / kCount
end

local function observeFlood(count, deliverAll, onNext)
    local model = factory:openModel("Server.flood", { onNext = onNext, onCompleted = resume }, kPhoto, count, deliverAll)
    coroutine.yield()
    model:close()
end

local function secondsPerDelivery()
    local start, delivered = Bench.now(), 0
    observeFlood(kCount, true, function() delivered = delivered + 1 end)
    assert(delivered == kCount)
    return (Bench.now() - start) / kCount
end

local function measureReplacing()
    local highest = 0
    local function slowly()
        local finish = Bench.now() + 0.001
        repeat until Bench.now() >= finish
        highest = math.max(highest, Bench.residentBytes())
    end
    observeFlood(kCount, false, slowly)
    local before = highest
    observeFlood(2000000, false, slowly)
    Bench.atMost("growth of resident memory while 2,000,000 values meet a slow client, KB", (highest - before) / 1024, 500)
end

local function measureRate()
    local requests, deliveries = {}, {}
    for run = 1, kRuns do
        requests[run], deliveries[run] = secondsPerRequest(), secondsPerDelivery()
    end
    table.sort(requests)
    table.sort(deliveries)
    local request, delivery = requests[math.ceil(kRuns / 2)], deliveries[math.ceil(kRuns / 2)]
    print(("in microseconds: a request with %d in flight %.2f, a delivery %.2f"):format(
        kInFlight, request * 1e6, delivery * 1e6))
    Bench.atLeast("model deliveries, times the rate of pipelined requests", request / delivery, 1)
end

routine = coroutine.create(function()
    -- Memory first: the other runs leave free heap behind, in which growth could hide.
    measureReplacing()
    measureRate()
    HxHost.exit()
end)
HxHost.stayAlive()
resume()
