-- The main loop. Only the main universe has one.

local Imp = require "HxEventLoopImp"

local HxEventLoop = { asap = Imp.asap, onIdle = Imp.onIdle }

--- Gives a handle with the method `cancel`.
function HxEventLoop.afterDelay(seconds, fn)
    Imp.afterDelay(seconds, function() return fn and fn() end)
    return { cancel = function() fn = nil end }
end

return HxEventLoop
