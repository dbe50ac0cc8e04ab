local Check = require "Check"
local Instance = require "QFRtmfpInstanceImp"
local KSData = require "KSDataImp"
local Peers = require "Peers"

local done, failure = Peers.done, Peers.failure
local notOpen = failure("The underlying RTMFP Instance is not open.", 6)
local failedToOpen = failure("Flow failed to open.", 3)
local cannotCreate = failure("Unable to create new flow", 3)
local noSendFlow = failure("No Send Flow found for the given Flow GUID", 8)

local Tests = {}

local function boundAddress(port)
    return Check.readFile("/proc/net/udp"):match((" (%%x+):%04X "):format(port))
end

function Tests.testBindsWhereItIsTold(t)
    local loopback, everywhere = Instance("a", 0, true, "extra"), Instance("b", 0, false)
    Check.equal(boundAddress(loopback:getInstancePort()), "0100007F")
    Check.equal(boundAddress(everywhere:getInstancePort()), "00000000")
    Check.equal(tostring(everywhere), "QFRtmfpInstanceImp_" .. tostring(loopback):match("%d+$") + 1)

    for _, port in ipairs { -80, 70000, 2 ^ 32, everywhere:getInstancePort() } do
        Check.raises("Unable to Add IPv4 loopback UDP socket", Instance, "c", port, true)
        Check.raises("Unable to Add UDP socket", Instance, "c", port, false)
    end
end

function Tests.testChecksItsArguments(t)
    local instance, closedData = Peers.silent(t).instance, KSData.make("x")
    closedData:close()
    Check.raises("Assertion failed: lua_gettop( L ) >= 4", Instance, "a", 0)
    for method, count in pairs {
        run = 1, getInstancePort = 1, closeInstance = 2, cancelRequest = 2, closeSendFlow = 3, closeRecvFlow = 3,
        openReturnFlow = 5, openFlow = 7, request = 7, modifyFlowSession = 7,
    } do
        Check.raises("Assertion failed: lua_gettop( L ) == " .. count, instance[method], instance, unpack({}, 1, count))
    end
    Check.raises("Expected KSData as data parameter, received Non-KSData.",
        instance.request, instance, print, "r", "f", "{}", closedData, true)
    Check.raises("callback arg was not a function", instance.closeInstance, instance, "callback")
    Check.raises("must be called only once per thread", instance.registerCompletionHandler, instance, print)
end

function Tests.testRefusesAZeroByteInWhatThePeerReadsAsText(t)
    local instance = Peers.silent(t).instance
    for _, case in ipairs {
        { "#2 to 'openFlow'", function() instance:openFlow(print, "f\0g", "127.0.0.1", 1935, "normal", 0) end },
        { "#3 to 'openFlow'", function() instance:openFlow(print, "f", "127.0.0.1\0", 1935, "normal", 0) end },
        { "#2 to 'openReturnFlow'", function() instance:openReturnFlow(print, "\0", "normal", 0) end },
        { "#3 to 'request'", function() instance:request(print, "r", "f\0", "{}", KSData.make("x"), true) end },
        -- The peer reads a message's JSON, and the request's GUID in it, only up to a zero byte.
        { "#2 to 'request'", function() instance:request(print, "r\0", "f", "{}", KSData.make("x"), true) end },
        { "#4 to 'request'", function() instance:request(print, "r", "f", "{}\0", KSData.make("x"), false) end },
        { "#1 to 'cancelRequest'", function() instance:cancelRequest("r\0") end },
        { "#2 to 'modifyFlowSession'", function() instance:modifyFlowSession(print, "f\0", 1, 1, 1, 1) end },
        { "#2 to 'closeSendFlow'", function() instance:closeSendFlow(print, "f\0") end },
        { "#2 to 'closeRecvFlow'", function() instance:closeRecvFlow(print, "f\0") end },
    } do
        Check.raises("bad argument " .. case[1] .. " (string contains a zero byte)", case[2])
    end
end

Tests.testRefusesWhatCannotWork = Check.async(function(t)
    local peer = Peers.running(t)
    for _, case in ipairs {
        { cannotCreate, "openFlow", "f", "", 1935, "normal", 0 },
        { cannotCreate, "openFlow", "f", "127.0.0.1", 70000, "normal", 0 },
        { cannotCreate, "openFlow", "f", "127.0.0.1", -80, "normal", 0 },
        { cannotCreate, "openFlow", ("f"):rep(513), "127.0.0.1", 1935, "normal", 0 },
        { noSendFlow, "request", "r", ("f"):rep(513), "{}", KSData.make("x"), true },
        { noSendFlow, "modifyFlowSession", "f", 1, 1, 1, 1 },
        { failure("Cannot open a return Flow because no incoming Flow has a matching Flow Guid", 3),
            "openReturnFlow", "f", "normal", 0 },
        { done, "closeSendFlow", "f" },
        { done, "closeRecvFlow", "f" },
    } do
        Check.equal(peer:call(unpack(case, 2)), case[1], case[2])
    end
end)

Tests.testClosingAFlowThatIsStillOpening = Check.async(function(t)
    local peer = Peers.running(t)
    local opening = peer:openFlow("f", Peers.silent(t))
    local waiting = peer:send("waits", "f")
    Check.equal(peer:call("modifyFlowSession", "f", 1, 1, 1, 1), done)
    Check.equal(peer:call("closeSendFlow", "f"), done)
    Check.equal(opening:rest(), failedToOpen)
    Check.equal(waiting:rest(), noSendFlow)
end)

Tests.testEveryRecordAroundTheCloseIsAnswered = Check.async(function(t)
    local peer = Peers.silent(t)
    local opening = peer:openFlow("f", Peers.silent(t))
    local closes = { peer:start("closeInstance"), peer:start("closeInstance") }
    local duringShutdown = peer:openFlow("g", peer)
    local leftOver
    -- More than one pass takes, so that the loop stops with records in the pipe.
    for _ = 1, 1000 do leftOver = peer:start("closeRecvFlow", "f") end
    closes[3] = peer:start("closeInstance")
    peer.instance:cancelRequest("")
    peer.instance:run()

    Check.equal(opening:rest(), failedToOpen)
    Check.equal(duringShutdown:rest(), cannotCreate)
    Check.equal(leftOver:rest(), notOpen)
    for _, close in ipairs(closes) do Check.equal(close:rest(), done) end
    Check.equal(peer:openFlow("f", peer):rest(), notOpen)
    Check.equal(peer:call("closeInstance"), done)
end)

Tests.testCollectionAnswersWhatIsOpen = Check.async(function(t)
    local a, b = Peers.connected(t, "kept")
    Check.equal(a:openFlow("closed", b):rest(), done)
    local onKept, onClosed = a:request("1", "kept"), a:request("2", "closed")
    Check.equal(a:send("3", "closed"):rest(), done)
    Check.equal(a:call("closeSendFlow", "closed"), done)
    a:openFlow("opening", Peers.silent(t))
    local parked = a:send("4", "opening")

    a:close()
    Check.equal(onKept:rest(), failure("Send Flow has closed", 1))
    Check.equal(onClosed:rest(), failure("The RTMFP instance has ended", 6))
    Check.equal(parked:rest(), notOpen)
    Check.equal(a:call("closeSendFlow", "kept"), notOpen)
end)

function Tests.testCollectionRightAfterRun()
    for _ = 1, 50 do
        Instance("brief", 0, true):run()
        collectgarbage()
    end
end

return Tests
