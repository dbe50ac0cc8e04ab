-- The other process of processes_test.lua. It prints its port, keeps a running digest of each flow's payloads, and
-- answers a GUID that starts with "ask" with that digest and the payload.

local Host = require "HxHost"
local Instance = require "QFRtmfpInstanceImp"
local KSData = require "KSDataImp"

local instance = Instance("digest server", 0, true)
local chains, open = {}, {}

local function leave(words)
    print(words)
    Host.exit(0)
end

--- Holds an observable until it has ended.
local function start(method, onEnd, ...)
    local observable
    observable = instance[method](instance, function()
        open[observable] = nil
        if onEnd then onEnd() end
    end, ...)
    open[observable] = true
end

local closing = false

instance:registerCompletionHandler(function(event, _, _, flow, json, payload)
    if event == "flowException" then
        -- One turn of the run loop first, or the client may wait 20 s for a Close Acknowledgement that was never sent.
        return closing or start("closeSendFlow", function() leave("the client left") end, "no such flow")
    end
    local guid = json:match(':"(.*)"')
    chains[flow] = KSData.make((chains[flow] or "") .. tostring(payload)):digest("SHA256")
    if guid:find("^ask") then
        start("openReturnFlow", nil, flow, "normal", 0)
        start("request", nil, guid, flow, json, KSData.make(chains[flow] .. tostring(payload)), false)
    elseif guid:find("^close") then
        closing = true
        start("closeInstance", function() leave("closed") end)
    end
end)

-- A test that has failed must not leave this process behind.
local thread = require "QFCurrentThread"
thread.registerPulseHandler(function() Host.exit(1) end)
thread.requestPulseAfterDelay(60)

instance:run()
print(instance:getInstancePort())
io.stdout:flush()
Host.stayAlive()
