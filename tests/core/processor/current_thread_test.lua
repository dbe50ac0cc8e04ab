local Check = require "Check"
local thread = require "QFCurrentThread"

local Tests = {}

Tests.testMessagesComeBeforeIdleCallsAndDoNotStarveAPulse = Check.async(function()
    local events, busy = Check.inbox(), true
    thread.registerExternalMessageDispatchHandler(function(name)
        if name ~= "spin" then events.put(name) elseif busy then thread.sendNotification("spin") end
    end)
    thread.registerIdleHandler(function() events.put("idle") end)
    thread.registerPulseHandler(function()
        busy = false
        events.put("pulse")
    end)

    thread.requestIdle()
    thread.requestIdle()
    thread.sendNotification("later")
    thread.sendNotificationASAP("sooner")
    thread.sendNotification("spin")
    for _, expected in ipairs { "sooner", "later" } do Check.equal(events:next(), expected) end
    thread.requestPulseAfterDelay(math.huge)
    thread.requestPulseAfterDelay(0.001)
    for _, expected in ipairs { "pulse", "idle" } do Check.equal(events:next(), expected) end
    Check.raises("registerPulseHandler: must be called only once per thread", thread.registerPulseHandler, print)
end)

Tests.testIdleCollectionRunsWithoutAnyAllocation = Check.async(function()
    local collected = Check.inbox()
    collectgarbage("stop")
    getmetatable(newproxy(true)).__gc = function() collected.put() end
    thread.requestIdleGC()
    collected:next()
    collectgarbage("restart")
    assert(thread.DEBUG_getPeakMemory() > 0)
end)

function Tests.testWrongArgumentsRaise()
    for _, delay in ipairs { 0, -1, 0 / 0 } do
        Check.raises("delay must be a positive number", thread.requestPulseAfterDelay, delay)
    end
    Check.raises("function expected", thread.registerTerminateHandler, {})
    Check.raises("invalid option", thread.setThreadPriority, "high")
    Check.raises("no longer supported", thread.doLater)
    thread.registerResponseDispatchHandler(print)
    Check.raises("registerResponseMessageHandler: must be", thread.registerResponseDispatchHandler, print)
end

function Tests.testErrorsInHandlersAreReportedAndTheProcessorLivesOn()
    local output, code = Check.run(os.getenv("QFHOST"), "Clumsy.lua")
    Check.equal(code, 0, output)
    for _, line in ipairs {
        "Uncaught Lua error while processing external message start: (error object is a table value)\n",
        "Lua message handler receiving a request, but registerRequestDispatchHandler was not called\n",
        "Uncaught Lua error while processing response to message ask: orphaned\n",
        "Odd. Lua message handler receiving an pulse message, but registerPulseHandler was not called\n",
    } do
        Check.contains(output, line)
    end
end

return Tests
