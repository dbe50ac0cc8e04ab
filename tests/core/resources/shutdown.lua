-- The chunks' shutdown listeners run in their order, among the script's own. The last one gives the verdict.

local Check = require "Check"
local HxHost = require "HxHost"
local HxShutdown = require "HxShutdown"

local log = {}
local function note(text)
    return function() table.insert(log, text) end
end

require("HxKSSystemNotifications").notificationStreamE("any"):subscribe(nil, nil, note "streams closed")
require("HxQFTimer").afterDelayP(1000):onResult(function(kind) table.insert(log, "timer " .. kind) end)
local scheduler = require("HxRxMainThreadScheduler").sharedScheduler()

HxShutdown.addListener("verdict", 948, function()
    Check.equal(log, { "99", "timer cancelled", "scheduler running", "scheduler stopped", "streams closed" })
    HxHost.exit(0)
end)
for _, order in ipairs { 144, 142 } do
    HxShutdown.addListener("scheduler", order, function()
        table.insert(log, scheduler.hasShutDown and "scheduler stopped" or "scheduler running")
    end)
end
HxShutdown.addListener("first", 99, note "99")
HxShutdown.addListener("faulty", 120, error)
HxHost.exit(1)
