-- One of the processors of processors_test.cpp: both a client and a worker of all the others, and of itself.
-- A failed assertion reaches standard error, which the test reads.

local KSData = require "KSDataImp"
local Processor = require "QFMessagingProcessor"
local Request = require "QFMessagingRequest"
local Thread = require "QFCurrentThread"

package.loaded.QFCloseSupport = { willClose = function() end }

local kPeers = 8
local kRequestsInABurst = 25
local kAnswerNow, kCancelled = 100, -10000

local postponed = {}
local function later(step)
    table.insert(postponed, step)
    Thread.requestIdle()
end

Thread.registerIdleHandler(function()
    table.remove(postponed, 1)()
    if postponed[1] then Thread.requestIdle() end
end)

------------------------------------------------------------------------------------------------------------ As worker

local function finish(work, ...)
    work:send("done", "answer", ...)
    assert(not work:send("done", "answer", ...), "a second final answer was accepted")
    work:close()
end

local held = {}

Thread.registerPriorityChangeHandler(function(request, priority)
    local release = held[request]
    if release and (priority == kAnswerNow or priority == kCancelled) then
        held[request] = nil
        release()
    end
end)

local serve = {}

function serve.atOnce(work, _, ...)
    finish(work, ...)
end

function serve.inParts(work, _, ticket, blob)
    work:send(nil, "part", ticket, blob)
    later(function() finish(work, ticket, blob) end)
end

function serve.whenUrgent(work, priority, ticket, blob)
    if priority == kAnswerNow then return finish(work, ticket, blob) end
    held[work:getRawRequestRef()] = function() finish(work, ticket, blob) end
end

function serve.never(work)
    work:close()
end

------------------------------------------------------------------------------------------------------------ As client

local kKinds = { "atOnce", "inParts", "whenUrgent", "never" }
local kPrefixes = { "", "+", "-" }

-- The state of math.random is shared by all threads.
local function generator(state)
    return function(limit)
        state = state * 16807 % 2147483647
        return state % limit + 1
    end
end

local open = {}

local function settle(raw)
    local sent = open[raw]
    open[raw] = nil
    sent.request:close()
    sent.onSettled()
end

Thread.registerResponseDispatchHandler(function(raw, status, _, ticket, blob)
    local sent = assert(open[raw], "an answer came for a request that had ended")
    assert((status == "orphaned") == (sent.kind == "never"), "a request ended in the wrong way")
    assert(status == "orphaned" or ticket.id == sent.id and tostring(blob) == sent.id, "an answer went astray")
    if status then settle(raw) end
end)

local function sendOne(random, onSettled)
    local peer = Processor.createForId("Peer.lua :: " .. random(kPeers))
    local kind, id = kKinds[random(#kKinds)], tostring(random(1e9))
    local request = Request.create(peer, kPrefixes[random(#kPrefixes)] .. kind, { id = id }, KSData.make(id))
    peer:close()

    local raw, sent = request:getRawRequestRef(), { request = request, kind = kind, id = id, onSettled = onSettled }
    open[raw] = sent
    local function cancel()
        if open[raw] == sent then settle(raw) end
    end
    local function hurry()
        request:setPriority(kAnswerNow)
    end
    request:setPriority(random(5))
    later(function() request:setPriority(random(5)) end)
    later(random(4) == 1 and cancel or hurry)
    if random(8) == 1 then cancel() end
end

local isNew = true

--- Answers once each request of the burst was cancelled or got its final answer.
function serve.burst(work, _, seed)
    local random, unsettled = generator(seed), kRequestsInABurst
    local function onSettled()
        unsettled = unsettled - 1
        if unsettled > 0 then return end
        work:send("done", isNew and "restarted" or "ok")
        work:close()
        isNew = false
    end
    for _ = 1, kRequestsInABurst do sendOne(random, onSettled) end
end

Thread.registerRequestDispatchHandler(function(work, priority, kind, ...) serve[kind](work, priority, ...) end)

Thread.registerTerminateHandler(function()
    assert(next(open) == nil and next(held) == nil, "a peer ended with open requests")
end)

return { initMessageProcessor = function() end }
