-- A scheduler over the pulses of a processor. A subclass overrides the two pulse methods to run on something else.

local QFCurrentThread = require "QFCurrentThread"
local Rx = require "Rx"
local now = require("KSDateImp").timeNowForAnimation

-- Keeps a delay positive, and a pulse from coming a rounding error too early.
local kMargin = 1e-6

local Scheduler = { className = "QFRxSchedulerImp" }
Scheduler.__index = Scheduler

function Scheduler:subclass(name)
    local class = setmetatable({ className = name }, self)
    class.__index = class
    return class
end

function Scheduler:registerPulseHandler(handler)
    QFCurrentThread.registerPulseHandler(handler)
end

function Scheduler:requestPulseAfterDelay(seconds)
    QFCurrentThread.requestPulseAfterDelay(seconds)
end

local function requestPulse(self)
    local first = self.queue[1]
    if not first or (self.pulseDue and self.pulseDue <= first.due) then return end
    self.pulseDue = first.due
    self:requestPulseAfterDelay(math.max(first.due - now(), 0) + kMargin)
end

-- One action for each pulse, so that an error in it leaves the others scheduled.
local function runFirstIfDue(self)
    if not self.pulseDue or now() < self.pulseDue then return end
    self.pulseDue = nil
    local action = table.remove(self.queue, 1)
    requestPulse(self)
    if action.fn then action.fn() end
end

function Scheduler:new()
    local scheduler = setmetatable({ queue = {} }, self)
    scheduler:registerPulseHandler(function() runFirstIfDue(scheduler) end)
    return scheduler
end

--- Runs `fn` after `delay` seconds, unless the result is disposed first.
function Scheduler:schedule(fn, delay)
    local action, position = { fn = fn, due = now() + (delay or 0) }, #self.queue + 1
    while position > 1 and self.queue[position - 1].due > action.due do
        position = position - 1
    end
    table.insert(self.queue, position, action)
    requestPulse(self)
    return Rx.Disposable.create(function() action.fn = nil end)
end

local shared

function Scheduler.sharedScheduler()
    shared = shared or Scheduler:new()
    return shared
end

return Scheduler
