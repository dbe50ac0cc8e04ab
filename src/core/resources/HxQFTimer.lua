-- Timers of the host's main thread. Due times are rounded up to a tick, so that neighbours share one wake-up.

local KSDateImp = require "KSDateImp"
local KSPromises = require "KSPromises"
local QFArguments = require "QFArguments"
local HxEventLoop = import "HxEventLoop"
local HxShutdown = import "HxShutdown"

local kTicksPerSecond = 16
local kShutdownOrder = 100

local promiseOfTick = {}

local HxQFTimer = {}

--- A promise of ("data", true).
function HxQFTimer.afterDelayP(seconds)
    if not (type(seconds) == "number" and seconds >= 0) then
        error("HxQFTimer.afterDelayP: delay must be a non-negative number", 2)
    end
    local now = KSDateImp.timeNowForAnimation()
    local tick = math.ceil((now + seconds) * kTicksPerSecond)

    local promise = promiseOfTick[tick]
    if promise and promise:isPending() then return promise end

    promise = KSPromises.new()
    promiseOfTick[tick] = promise
    HxEventLoop.afterDelay(tick / kTicksPerSecond - now, function()
        if promiseOfTick[tick] == promise then promiseOfTick[tick] = nil end
        promise:resolve("data", true)
    end)
    return promise
end

function HxQFTimer.afterDelayDo(seconds, fn)
    if not (type(seconds) == "number" and seconds > 0) then
        error("HxQFTimer.afterDelayDo: delay must be a positive number", 2)
    end
    QFArguments.check("number", "callable")
    HxQFTimer.afterDelayP(seconds):onResult(function(kind)
        if kind == "data" then fn() end
    end)
end

HxShutdown.addListener("HxQFTimerShutdown", kShutdownOrder, function()
    local pending = promiseOfTick
    promiseOfTick = {}
    for _, promise in pairs(pending) do
        promise:cancel()
    end
end)

return HxQFTimer
