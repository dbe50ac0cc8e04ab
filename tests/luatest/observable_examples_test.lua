local Check = require "Check"
local Examples = require "QFRxNativeObservableExamples"
local Tests = {}

local kText = "testing, testing, testing ..."
local kDone = { "done" }

local function stream(values, last)
    local events = {}
    for i, value in ipairs(values) do events[i] = { "data", value } end
    events[#events + 1] = last
    return events
end

Tests.testSequences = Check.async(function()
    for name, events in pairs {
        immediateEmpty = { kDone },
        immediateValueViaCargo = stream({ kText }, kDone),
        immediateSequenceViaCargo = stream({ kText, 42, 43, 44 }, kDone),
        immediateSequenceViaShortcuts = stream({ kText, 42, true, false }, kDone),
        immediateErrorViaCargo = { { "error", kText } },
        immediateErrorValue = { { "error", kText } },
        immediateSequenceWithError = stream({ kText, 42, 43, 44 }, { "error", "expected error" }),
        sequenceFromAnotherThread = stream({ "from another thread", 53, true, false }, kDone),
        observableToNotCancel = stream({ "from another thread", 53, true, false }, kDone),
    } do
        Check.equal(Check.collect(Examples[name]), events, name)
        Check.raises("QFRxNativeObservable: callback arg was not a function", Examples[name], 5)
    end

    local events = Check.collect(Examples.immediateDataViaCargo)
    events[1][2] = tostring(events[1][2])
    Check.equal(events, stream({ "some data" }, kDone))
end)

Tests.testTheSpyHearsHowAStreamEnded = Check.async(function()
    local spy = Check.observe(Examples.cancelSpy)
    local watched = Check.observe(Examples.observableToCancel)
    Check.equal({ watched:next() }, { "data", "from another thread" })
    Check.equal(Examples.lastCancelObservableIsDone(), false)
    watched.observable:close()
    Check.equal(Examples.lastCancelObservableIsDone(), true)
    Check.equal(spy:rest(), stream({ false, true }, kDone))

    spy = Check.observe(Examples.cancelSpy)
    Check.collect(Examples.observableToNotCancel)
    Check.equal(spy:rest(), stream({ false, false }, kDone))

    Check.observe(Examples.observableToCancel)
    Examples.clearCancelSpy()
    Check.equal(Examples.lastCancelObservableIsDone(), true)
end)

Tests.testNoThreadIsLeftBehind = Check.async(function()
    local function threads() return tonumber(Check.readFile("/proc/self/status"):match("Threads:%s*(%d+)")) end
    local before = threads()
    for _ = 1, 50 do Check.collect(Examples.sequenceFromAnotherThread) end
    Check.eventually(function() return threads() <= before end)
end)

function Tests.tearDown() Examples.clearCancelSpy() end

return Tests
