-- qfhost examples/rtmfp_request.lua: one instance asks another a question over RTMFP, on loopback.

local Host = require "HxHost"
local Instance = require "QFRtmfpInstanceImp"
local KSData = require "KSDataImp"

local server, client = Instance("server", 0, true), Instance("client", 0, true)

-- An observable is heard only while it is held.
local held = {}

local function expectSuccess(kind, value)
    if kind ~= "error" then return end
    io.stderr:write(value.errorMessage, "\n")
    Host.exit(1)
end

-- A reply is any message that repeats the GUID of the request.
server:registerCompletionHandler(function(event, kind, peer, flowGuid, json, payload)
    if event ~= "incoming" or kind ~= "data" then return end
    print(peer .. " asks: " .. tostring(payload))
    held.returnFlow = server:openReturnFlow(expectSuccess, flowGuid, "normal", 0)
    held.reply = server:request(expectSuccess, "reply", flowGuid, json, KSData.make("1,024 photographs"), false)
end)

local function onAnswer(kind, value)
    expectSuccess(kind, value)
    if kind == "data" then print("The answer: " .. tostring(value)) end
    if kind == "done" then held.close = client:closeInstance(function() Host.exit(0) end) end
end

server:run()
client:run()

local guid = "0123456789abcdef0123456789abcdef"
local json = '{"_qfrtmfp_guid":"' .. guid .. '"}'
held.flow = client:openFlow(expectSuccess, "catalog", "127.0.0.1", server:getInstancePort(), "normal", 0)
held.request = client:request(onAnswer, guid, "catalog", json, KSData.make("How large is the catalog?"), true)
Host.stayAlive()
