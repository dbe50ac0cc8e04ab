local Check = require "Check"
local QFMessagingProcessor = require "QFMessagingProcessor"
local QFModels = require "QFModels"
local counts = require "MessagingCounts"

local Tests = {}

local function openFactory(t, id)
    local factory = QFModels.openFactory(Check.worker(id or "Models.lua"))
    t:attachOwned(factory)
    return factory
end

-- The inbox of a model's callbacks, each (kind, values...). It is also the observer table.
local function open(parent, name, ...)
    local inbox = Check.inbox()
    function inbox:onNext(...) self.put("next", ...) end
    function inbox:onError(...) self.put("error", ...) end
    function inbox:onCompleted() self.put("completed") end
    inbox.model = parent:openModel(name, inbox, ...)
    return inbox
end

local function expect(inbox, ...)
    Check.equal(Check.pack(inbox:next()), Check.pack(...))
end

Tests.testValuesErrorsEventsAndCompletion = Check.async(function(t)
    local inbox = open(openFactory(t), "Models.puppet", { 1 }, nil, "three")
    local model = inbox.model
    assert(model:value() == inbox)
    expect(inbox, "next", { 1 }, nil, "three")
    model:postEvent("raise", "dropped")
    model:postEvent("call", "_postError", "not the end")
    expect(inbox, "error", "not the end")
    model:postEvent("count")
    expect(inbox, "next", 0)
    model:postEvent("call", "_postData")
    expect(inbox, "next")
    model:postEvent("call", "_postDone")
    expect(inbox, "completed")
    model:close()
end)

Tests.testNamesResolveToFunctionsAndWrappers = Check.async(function(t)
    local factory = openFactory(t)
    expect(open(factory, "WholeModule", 1), "next", 1)
    expect(open(factory, "Models.dotted.name |  ", 2), "next", 2)
    expect(open(factory, "Models.puppet  | Models.wrap", 3, 4), "next", "wrapped", 3, 4)
end)

Tests.testSubModelsWaitForTheirParent = Check.async(function(t)
    local parent = open(openFactory(t), "Models.puppet")
    local child = open(parent.model, "child", 1)
    local grandchild = open(child.model, "child", 2)
    parent.model:close()
    expect(grandchild, "next", "child", 2)
    expect(child, "next", "child", 1)

    child.model:postEvent("call", "_closeModelStub")
    local orphan = open(child.model, "child | Models.wrap")
    Check.contains(select(2, orphan:next()), "Submodel does not exist: child")
    expect(orphan, "completed")
end)

Tests.testFailedOpensReportAndComplete = Check.async(function(t)
    local factory = openFactory(t)
    for _, case in ipairs {
        { "Models.number", "Function that should have created a Lua model did not return a table." },
        { "Models.raising", "its own words", argument = "its own words" },
        { "Models.raising", "a table" },
        { "Nowhere.model", "module 'Nowhere' not found" },
    } do
        local inbox = open(factory, case[1], case.argument)
        local kind, text = inbox:next()
        Check.equal(kind, "error")
        Check.contains(text, case[2])
        expect(inbox, "completed")
    end
end)

Tests.testBrokenServerFailsTheOpenDespiteEvents = Check.async(function(t)
    local inbox = open(openFactory(t, "Broken.lua"), "Models.puppet")
    inbox.model:postEvent("count")
    expect(inbox, "error", "Open model failed")
    expect(inbox, "completed")
end)

Tests.testMisuseRaises = Check.async(function(t)
    local factory = openFactory(t)
    local inbox = open(factory, "Models.puppet")
    local model = inbox.model
    inbox:next()
    model:postEvent("misuse")
    local unencodable = select(2, inbox:next())
    Check.contains(unencodable, "blonde")
    Check.contains(select(2, inbox:next()), "bad argument #1")
    assert(not pcall(model.postEvent, model, "count", print))

    Check.raises("bad argument #1", QFModels.openFactory, io.stdout)
    Check.raises("bad argument #1", factory.openModel, model, "Models.puppet", {})
    Check.raises("bad argument #1", model.close, factory)
    Check.raises("table expected", factory.openModel, factory, "Models.puppet")
    for _, closing in ipairs { model, model, factory, factory } do
        closing:close()
    end
    for _, method in ipairs { "value", "openModel", "postEvent" } do
        Check.raises("model appears to have been closed before call to " .. method, model[method], model, "x", {})
    end
    Check.raises("factory appears to have been closed before call to openModel", factory.openModel, factory, "x", {})
end)

Tests.testFaultyObserverStillHearsTheEnd = Check.async(function(t)
    local inbox = Check.inbox()
    local observer = { onNext = error, onCompleted = inbox.put }
    openFactory(t):openModel("Models.burst", observer, 3)
    assert(inbox:next() == observer)
end)

Tests.testModelsLiveAsLongAsTheirObserverTable = Check.async(function(t)
    local factory = openFactory(t, ":lua:census")
    local census, observer = open(factory, "Models.census"), {}
    local function awaitCount(count)
        repeat until select(2, census:next()) == count
    end
    factory:openModel("Models.puppet", observer)
    factory:openModel("Models.puppet", observer)
    collectgarbage()
    awaitCount(2)
    observer = nil
    collectgarbage()
    awaitCount(0)
end)

local function permutations(items)
    if #items == 1 then return { items } end
    local all = {}
    for i, first in ipairs(items) do
        local others = { unpack(items) }
        table.remove(others, i)
        for _, rest in ipairs(permutations(others)) do
            table.insert(all, { first, unpack(rest) })
        end
    end
    return all
end

-- First by name, so that no other test's leftovers change the counts.
Tests.testAllOrdersOfClosingLeaveNothing = Check.async(function(t)
    local processors, objects = counts()
    for round, order in ipairs(permutations { "client", "child", "server", "factory", "processor" }) do
        local processor = QFMessagingProcessor.createForId(round % 15 == 0 and "Broken.lua :: " .. round or ":lua:closing")
        local factory = QFModels.openFactory(processor)
        local parent = open(factory, "Models.puppet")
        local child = open(parent.model, "child")
        if round % 2 == 0 then child:next() end

        local function close(inbox)
            inbox.model:close()
            inbox.put = function() t:notifyTestDidFail("a callback after the close") end
        end
        local steps = {
            client = function() close(parent) end,
            child = function() close(child) end,
            server = function() pcall(parent.model.postEvent, parent.model, "call", "_closeModelStub") end,
            factory = function() factory:close() end,
            processor = function() processor:close() end,
        }
        for _, step in ipairs(order) do
            steps[step]()
        end
    end
    Check.eventually(function()
        local processorsNow, objectsNow = counts()
        return processorsNow <= processors and objectsNow <= objects
    end)
end)

return Tests
