-- The Rx scheduler of the host's main thread, whose pulses come from the event loop.

assert(import("HxProcessUtils").isMainUniverse(), "HxRxMainThreadScheduler is only allowed on the main thread")

local Rx = require "Rx"
local QFRxSchedulerImp = require "QFRxSchedulerImp"
local HxEventLoop = import "HxEventLoop"
local HxShutdown = import "HxShutdown"

local kShutdownOrder = 143

local Scheduler = QFRxSchedulerImp:subclass("HxRxMainThreadScheduler")

function Scheduler:registerPulseHandler(handler)
    assert(not self.pulseHandler, "Can only register one pulse handler")
    self.pulseHandler = handler
    HxShutdown.addListener(Scheduler.className, kShutdownOrder, function()
        self.hasShutDown = true
        if self.pendingPulse then self.pendingPulse:dispose() end
    end)
end

--- Takes the place of a pulse that is still pending.
function Scheduler:requestPulseAfterDelay(seconds)
    if self.hasShutDown then return end
    if self.pendingPulse then self.pendingPulse:dispose() end
    local timer = HxEventLoop.afterDelay(seconds, self.pulseHandler)
    self.pendingPulse = Rx.Disposable.create(function() timer:cancel() end)
end

local shared

function Scheduler.sharedScheduler()
    shared = shared or Scheduler:new()
    return shared
end

return Scheduler
