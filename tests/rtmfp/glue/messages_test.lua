local Check = require "Check"
local KSData = require "KSDataImp"
local Peers = require "Peers"

local done, failure = Peers.done, Peers.failure
local abandoned = failure("The message was abandoned before being completely delivered.", 7)

local Tests = {}

local function replyTo(request)
    local events = request:rest()
    Check.equal({ events[1][1], events[2] }, { "data", { "done" } })
    return tostring(events[1][2])
end

Tests.testARequestIsAnsweredByItsGuidOnAnyFlow = Check.async(function(t)
    local a, b = Peers.connected(t, "f")
    local first, second = a:request("first", "f", "one"), a:request("second", "f", "two")
    Check.equal(Peers.nextEvent(), { "incoming", "data", "127.0.0.1:" .. a.port, "f", Peers.json("first"), "one" })
    Check.equal(Peers.nextPayload(), "two")

    Check.equal(b:call("openReturnFlow", "f", "highest", 2 ^ 32), done)
    Check.equal(b:call("openReturnFlow", "f", "no such priority", 0), done)
    b:send("second", "f", "reply two")
    Check.equal(replyTo(second), "reply two")

    Check.equal(a:send("acknowledged", "f"):rest(), done)
    Check.equal(Peers.nextPayload(), "acknowledged")
    Check.equal(a:call("closeSendFlow", "f"), done)
    a.instance:cancelRequest(Peers.guid("first"))
    b:openFlow("other", a)
    b:send("first", "other", "reply one")
    b:send("first", "other", "too late")
    Check.equal(replyTo(first), "reply one")
    Check.equal(Peers.nextPayload(), "too late")
end)

Tests.testOnlyTheReceiverNoticesABadMessage = Check.async(function(t)
    local a, b = Peers.connected(t, "f")
    local function send(json, payload) return a:start("request", "shared", "f", json, KSData.make(payload), false) end
    local longest = Peers.json("long") .. (" "):rep(65535 - #Peers.json("long"))

    Check.equal(send(longest .. " ", "x"):rest(),
        failure("The request's JSON payload exceeds the maximum size limit of 64k", 4))
    for _, sent in ipairs { send(longest, "x"), send(Peers.json("empty"), ""), send("{}", "x") } do
        Check.equal(sent:rest(), done)
    end
    Check.equal(Peers.nextEvent()[5], longest)
    Check.equal(Peers.nextEvent(), { "incoming", "error", "The incoming message contained no data.", 0 })
    Check.equal(Peers.nextEvent(),
        { "incoming", "error", [[Unable to extract a guid from the RTMFP message's "_qfrtmfp_guid" field: {}]], 5 })

    local request = a:request("r", "f")
    b:call("openReturnFlow", "f", "normal", 0)
    Peers.nextEvent()
    b:send("r", "f", "")
    Check.equal(request:rest(), failure("The incoming message contained no data.", 0))
end)

Tests.testAFullFlowKeepsTheOrderAndHoldsUpNothingElse = Check.async(function(t)
    local a, b = Peers.running(t), Peers.silent(t)
    a:openFlow("f", b, 2000)
    local last, cancelled
    for number = 1, 40 do
        last = a:send("n" .. number, "f", ("%d "):format(number):rep(1500))
        if number == 20 then cancelled = a:send("n21", "f", "cancelled") end
    end
    a:sync()
    a.instance:cancelRequest(Peers.guid("n21"))
    b.instance:run()

    for number = 1, 40 do Check.equal(tonumber(Peers.nextPayload():match("%d+")), number) end
    Check.equal(last:rest(), done)
    Check.equal(#cancelled, 0)
end)

Tests.testAMessageThatIsGivenUpIsAnsweredOnce = Check.async(function(t)
    -- The peer advertises what it can send itself, so with one block the large messages crawl.
    local a, b = Peers.connected(t, "f", 2 ^ 26)
    Check.equal(b:openFlow("f", a, 1):rest(), done)
    local large = ("x"):rep(2 ^ 24)

    local cancelled = a:request("cancelled", "f", large)
    a:sync()
    a.instance:cancelRequest(Peers.guid("cancelled"))
    Check.equal(cancelled:rest(), abandoned)
    a:send("after", "f")
    Check.equal(Peers.nextPayload(), "after")
    b:send("cancelled", "f", "no longer a reply")
    Check.equal(Peers.nextPayload(), "no longer a reply")

    local cutShort = a:request("cut short", "f", large)
    a:call("closeSendFlow", "f")
    Check.equal(cutShort:rest(), failure("Send Flow has closed", 2))
    b:send("cut short", "f", "nor this")
    Check.equal(Peers.nextPayload(), "nor this")
end)

Tests.testClosingAReceiveFlowFailsRequestsAtBothEnds = Check.async(function(t)
    local a, b = Peers.connected(t, "rejected")
    local ofA = a:request("a", "rejected")
    Peers.nextEvent()
    b:call("openReturnFlow", "rejected", "normal", 0)
    local ofB = b:request("b", "rejected")
    Peers.nextEvent()

    Check.equal(b:call("closeRecvFlow", "rejected"), done)
    Check.equal(ofB:rest(), failure("Send Flow has closed", 2))
    Check.equal(ofA:rest(), failure("Send Flow has closed", 1))
    Check.equal(Peers.nextEvent("rejected"), { "flowException", "rejected" })
end)

Tests.testTheNewestFlowKeepsItsGuid = Check.async(function(t)
    local old, server = Peers.connected(t, "shared")
    old:send("old", "shared")
    Peers.nextEvent()
    local new = Peers.running(t)
    new:openFlow("shared", server)
    local request = new:request("new", "shared")
    Peers.nextEvent()

    Check.equal(old:call("closeInstance"), done)
    Check.equal(server:call("openReturnFlow", "shared", "normal", 0), done)
    server:send("new", "shared", "for the newcomer")
    Check.equal(replyTo(request), "for the newcomer")
end)

Tests.testModifiedLimitsEndASilentSessionSoon = Check.async(function(t)
    local a, b = Peers.connected(t, "watched")
    Check.equal(a:send("measured", "watched"):rest(), done)
    Peers.nextEvent()
    b:close()
    Check.equal(a:call("modifyFlowSession", "watched", 1, 2 ^ 40, 1, 1), done)
    Check.equal(Peers.nextEvent("watched"), { "flowException", "watched" })
    Check.equal(a:call("closeInstance"), done)
end, 15)

return Tests
