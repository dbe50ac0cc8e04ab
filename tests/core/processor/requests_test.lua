local Check = require "Check"
local Processor = require "QFMessagingProcessor"
local Request = require "QFMessagingRequest"
local pack = Check.pack

local Tests = {}

Tests.testValuesAndPartialAnswersArriveInOrder = Check.async(function()
    local worker = Check.worker("Scripted.lua :: order :: kept.lua")
    Check.equal(Check.call(worker, "argument"), "order :: kept.lua")
    Check.equal(pack(Check.send(worker, "echo", 1, nil, { x = { true } }, nil):next()),
        pack("done", "echo", 1, nil, { x = { true } }, nil))

    local answers = Check.send(worker, "count", 3)
    for i = 1, 3 do Check.equal(pack(answers:next()), pack(nil, tostring(i))) end
    Check.equal(pack(answers:next()), pack("done", nil))
end)

Tests.testAnUnansweredRequestIsOrphanedWhenTheWorkerLetsGo = Check.async(function()
    local worker = Check.worker("Scripted.lua :: orphans")
    Check.equal(pack(Check.send(worker, "drop"):next()), pack("orphaned", nil))

    local raised = Check.send(worker, "raise")
    Check.call(worker, "collect")
    Check.equal(raised:next(), "orphaned")
end)

Tests.testPriorityAndCancellationReachTheWorker = Check.async(function()
    local worker = Check.worker("Scripted.lua :: priorities")
    local answers = Check.send(worker, "keep")
    answers:next()
    answers.request:setPriority(7.9)
    Check.equal(pack(answers:next()), pack(nil, "priority", 7))

    Check.equal(tostring(answers.request), 'QFMessagingRequest( "keep" )')
    answers.request:close()
    answers.request:setPriority(1)
    Check.equal(tostring(answers.request), 'QFMessagingRequest( "keep" CLOSED )')
    Check.equal(Check.call(worker, "log"), { { 7, true }, { -10000, false } })
end)

Tests.testAnUrgentRequestOvertakesAndACollectedOneIsNeverSeen = Check.async(function(t)
    local worker = Check.worker("Scripted.lua :: queue")
    local pipe = Check.tempFolder(t) .. "/gate"
    Check.output("mkfifo", pipe)
    Check.send(worker, "block", pipe)
    local gate = assert(io.open(pipe, "w"))

    Check.send(worker, "-note", "patient")
    Request.create(worker, "note", "collected")
    collectgarbage()
    Check.equal(tostring(Check.send(worker, "+note", "urgent").request), 'QFMessagingRequest( "note" )')
    gate:close()
    Check.equal(Check.call(worker, "log"), { "urgent", "patient" })
end)

Tests.testOnlyAFirstResponseOvertakesUnlessTheClientDeclines = Check.async(function()
    local thread = require "QFCurrentThread"
    local self = Check.worker(":self:")
    local events = Check.inbox()
    thread.registerExternalMessageDispatchHandler(events.put)
    thread.registerRequestDispatchHandler(function(request)
        thread.sendNotification("queued")
        request:send(nil, "first")
        request:send("done", "second")
    end)

    for selector, expected in pairs { ask = { "first", "queued", "second" }, ["-ask"] = { "queued", "first", "second" } } do
        Check.send(self, selector).put = function(_, name) events.put(name) end
        Check.equal({ events:next(), events:next(), (events:next()) }, expected, selector)
    end
end)

Tests.testAWorkerCannotAnswerWronglyOrTwice = Check.async(function()
    local worker = Check.worker("Scripted.lua :: misuse")
    local badStatus, badValue, text = Check.call(worker, "misuse")
    Check.contains(badStatus, [[illegal requestStatus (arg #2): must be nil or 'done', was "finished"]])
    Check.contains(badValue, "blonde_encode: unable to encode value of type function")
    Check.equal(text, 'QFMessagingRequest_worker( "misuse" )')
    Check.equal(Check.call(worker, "log"), { false, false, 'QFMessagingRequest_worker( "misuse" CLOSED )' })
end)

Tests.testAProcessorThatFailedToStartAnswersWithTheReason = Check.async(function()
    for id, reason in pairs {
        ["NoSuchScript.lua"] = "module 'NoSuchScript' not found",
        ["string.lua :: 1"] = "Expected to find a function called initMessageProcessor() when initializing a "
            .. "message processor with arguments for Message Processor string.lua",
    } do
        local worker = Check.worker(id)
        for _ = 1, 2 do
            local status, selector, message = Check.send(worker, "echo"):next()
            Check.equal({ status, selector }, { "done", "error" }, id)
            Check.contains(message, reason, id)
        end
    end
end)

function Tests.testWrongArgumentsRaise()
    local open, closed = Processor.createForId(":self:"), Processor.createForId(":lua:closed")
    closed:close()
    closed:close()
    Check.equal(tostring(open), 'QFMessagingProcessor( ":self:" )')
    Check.equal(tostring(closed), 'QFMessagingProcessor( ":lua:closed" CLOSED )')

    Check.raises("Assertion failed: lua_gettop( L ) == 2", Processor.createForId)
    Check.raises("string expected", Processor.createForId, 5)
    Check.raises('could not create message processor for selector "nobody"', Processor.createForId, "nobody")
    Check.raises("could not create message processor", Processor.createForId, "Scripted.lua:42")
    Check.raises("Assertion failed: lua_gettop( L ) >= 3", Request.create, open)
    Check.raises("Assertion failed: workerProcessorRef != 0", Request.create, closed, "echo")
    Check.raises("Assertion failed: workerProcessorRef != 0", Request.create, {}, "echo")
    Check.raises("unable to encode value of type thread", Request.create, open, "echo", coroutine.create(pack))
end

return Tests
