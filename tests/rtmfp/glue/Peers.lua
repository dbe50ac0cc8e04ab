-- Instances on loopback for the tests of QFRtmfpInstanceImp.

local Check = require "Check"
local Instance = require "QFRtmfpInstanceImp"
local KSData = require "KSDataImp"

local Peers = { done = { { "done" } } }

function Peers.failure(message, code)
    return { { "error", { errorMessage = message, errorCode = code } } }
end

function Peers.guid(name)
    return (name .. ("-"):rep(32)):sub(1, 32)
end

function Peers.json(name)
    return '{"_qfrtmfp_guid":"' .. Peers.guid(name) .. '"}'
end

local Peer = {}
Peer.__index = Peer

--- Calls a method that takes a callback, and gives the inbox of its events.
function Peer:start(method, ...)
    return Check.observe(function(...) return self.instance[method](self.instance, ...) end, ...)
end

--- The same, but waits for all the events.
function Peer:call(method, ...)
    return self:start(method, ...):rest()
end

function Peer:openFlow(flowGuid, other, capacity)
    return self:start("openFlow", flowGuid, "127.0.0.1", other.port, "normal", capacity or 0)
end

function Peer:send(name, flowGuid, payload)
    return self:start("request", Peers.guid(name), flowGuid, Peers.json(name), KSData.make(payload or name), false)
end

function Peer:request(name, flowGuid, payload)
    return self:start("request", Peers.guid(name), flowGuid, Peers.json(name), KSData.make(payload or name), true)
end

--- Waits until the run loop has taken all earlier records, and their immediate answers have arrived.
function Peer:sync()
    self:call("closeSendFlow", "no such flow")
end

--- What the collector would do.
function Peer:close()
    debug.getmetatable(self.instance).__gc(self.instance)
end

local count, events = 0, nil

--- A peer that does not run yet, and so answers nothing. It is torn down when test `t` ends.
function Peers.silent(t, identity)
    count = count + 1
    local instance = Instance(identity or "peer " .. count, 0, true)
    if not events then
        events = Check.inbox()
        instance:registerCompletionHandler(function(...) events.put(...) end)
    end
    local peer = setmetatable({ instance = instance, port = instance:getInstancePort() }, Peer)
    t:attachOwned(peer)
    return peer
end

function Peers.running(t, identity)
    local peer = Peers.silent(t, identity)
    peer.instance:run()
    return peer
end

--- Two running peers, and an open flow from the first to the second.
function Peers.connected(t, flowGuid, capacity)
    local a, b = Peers.running(t), Peers.running(t)
    Check.equal(a:openFlow(flowGuid, b, capacity):rest(), Peers.done)
    return a, b
end

--- The arguments of the completion handler's next call, payloads as texts. Events of flows other than `flowGuid`, which
--- the end of an earlier test has caused, are skipped.
function Peers.nextEvent(flowGuid)
    while true do
        local event = { events:next() }
        if event[2] == "data" then event[6] = tostring(event[6]) end
        if event[1] ~= "flowException" or event[2] == flowGuid then return event end
    end
end

function Peers.nextPayload()
    return Peers.nextEvent()[6]
end

return Peers
