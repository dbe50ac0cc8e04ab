-- A script whose handlers are missing or raise.

local host = require "HxHost"
local thread = require "QFCurrentThread"

local self = require("QFMessagingProcessor").createForId(":self:")
local request

thread.registerExternalMessageDispatchHandler(function()
    request = require("QFMessagingRequest").create(self, "ask")
    error({})
end)

thread.registerResponseDispatchHandler(function(_, status)
    request:close()
    thread.requestPulseAfterDelay(1e-9)
    thread.requestIdle()
    error(status, 0)
end)

thread.registerIdleHandler(function() host.exit(0) end)

thread.sendNotification("start")
host.stayAlive()
