local Check = require "Check"
local HxEventLoop = require "HxEventLoop"
local HxQFModels = require "HxQFModels"
local counts = require "MessagingCounts"

local Tests = {}

local function makeFactory(t, id)
    local factory = HxQFModels.makeModelFactory(id or "Models.lua")
    t:attachOwned(factory)
    return factory
end

-- The inbox of a model's callbacks, each (kind, values...).
local function open(parent, name, ...)
    local inbox, observer = Check.inbox(), {}
    for _, kind in ipairs { "data", "error", "done" } do
        observer[kind] = function(...) inbox.put(kind, ...) end
    end
    inbox.model = (parent.makeModel or parent.subModel)(parent, name, observer, ...)
    return inbox
end

local function expect(inbox, ...)
    Check.equal(Check.pack(inbox:next()), Check.pack(...))
end

Tests.testValuesErrorsEventsAndSubModels = Check.async(function(t)
    local inbox = open(makeFactory(t), "Models.puppet", { 1 }, "not carried")
    local model = inbox.model
    expect(inbox, "data", { 1 })
    expect(open(model, "child"), "data", "child")
    model:sendEvent("count", nil, 3, nil)
    expect(inbox, "data", 3)
    model:sendEvent("call", "_postData")
    expect(inbox, "data", nil)
    model:sendEvent("call", "_postError", "not the end")
    expect(inbox, "error", "not the end")
    model:sendEvent("call", "_closeModelStub")
    expect(inbox, "done")
end)

Tests.testFaultyObserverStillHearsTheEnd = Check.async(function(t)
    local inbox, factory = Check.inbox(), makeFactory(t)
    t:attachOwned(factory:makeModel("Models.burst", { data = error, done = inbox.put }, 3))
    t:attachOwned(factory:makeModel("Models.number", { error = "no function", done = inbox.put }))
    expect(inbox)
    expect(inbox)
end)

Tests.testABusyModelLeavesRoomForTimersAndLosesNothing = Check.async(function(t)
    local kValues, kSecondsEach = 200, 0.001
    local now = require("KSDateImp").timeNowForAnimation
    local inbox, latest = Check.inbox(), 0
    local function data(value)
        -- By then the server has long been ahead, so the executor's queue never runs empty.
        if value == kValues / 2 then HxEventLoop.afterDelay(0, function() inbox.put("timer") end) end
        if value == latest + 1 then latest = value end
        local busyUntil = now() + kSecondsEach
        repeat until now() >= busyUntil
    end
    local observer = { data = data, done = function() inbox.put("done", latest) end }
    t:attachOwned(makeFactory(t):makeModel("Models.backlog", observer, kValues))
    expect(inbox, "timer")
    expect(inbox, "done", kValues)
end)

Tests.testBrokenServer = Check.async(function(t)
    local inbox = open(makeFactory(t, "Broken.lua"), "Models.puppet")
    expect(inbox, "error", "Open model failed")
    expect(inbox, "done")
end)

function Tests.testMisuseRaises(t)
    local factory = makeFactory(t)
    local model = factory:makeModel("Models.puppet", {})
    Check.equal({ tostring(factory), tostring(model) }, { "HxModelFactory", "HxModel" })
    Check.raises('could not create message processor for selector "nobody"', HxQFModels.makeModelFactory, "nobody")
    Check.raises("table expected", factory.makeModel, factory, "Models.puppet", print)
    assert(not pcall(model.sendEvent, model, "count", 1, print))
    for _, closing in ipairs { model, model, factory, factory } do
        closing:close()
    end
    Check.equal(tostring(model), "< closed HxModel >")
    Check.raises("Attempt to create subModel of closed model", model.subModel, model, "child", {})
    Check.raises("Attempt to send Event to a closed model", model.sendEvent, model, "count")
    Check.raises("Attempt to make a model from a closed factory", factory.makeModel, factory, "Models.puppet", {})

    local processor = require("QFMessagingProcessor").createForId("Models.lua")
    t:attachOwned(processor)
    Check.raises("must be called from a message processor", require("QFModels").openFactory, processor)
end

-- Last by name, so that it also finds what the other tests leave behind.
Tests.testWhateverClosesFirstNothingIsLeft = Check.async(function(t)
    for round, order in ipairs { "csf", "cfs", "scf", "sfc", "fcs", "fsc", "csf", "fs", "s" } do
        for _, waitForOpen in ipairs { false, true } do
            local factory = HxQFModels.makeModelFactory(":lua:closing" .. round)
            local inbox = open(factory, "Models.puppet")
            if waitForOpen then inbox:next() end
            local steps = {
                c = function()
                    inbox.model:close()
                    inbox.put = function() t:notifyTestDidFail("a callback after the close") end
                end,
                s = function() pcall(inbox.model.sendEvent, inbox.model, "call", "_closeModelStub") end,
                f = function() factory:close() end,
            }
            order:gsub(".", function(step) steps[step]() end)
        end
    end

    local tick = Check.inbox()
    repeat
        collectgarbage()
        HxEventLoop.afterDelay(0.005, tick.put)
        tick:next()
        local processors, objects = counts()
    until processors == 0 and objects == 0
end)

require "MainThreadTests"(Tests)
