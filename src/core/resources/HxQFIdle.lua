-- Deferred and idle calls in a host universe.

local KSPromises = require "KSPromises"
local HxEventLoop = import "HxEventLoop"

local HxQFIdle = {
    doASAP = HxEventLoop.asap,
    onIdleDo = HxEventLoop.onIdle,
    doLater = HxEventLoop.onIdle,
}

function HxQFIdle.asapP()
    local promise = KSPromises.new()
    HxEventLoop.asap(function() promise:resolve("data", true) end)
    return promise
end

for _, name in ipairs { "laterP", "onIdleP" } do
    HxQFIdle[name] = function() error("HxQFIdle." .. name .. " is not implemented", 2) end
end

return HxQFIdle
