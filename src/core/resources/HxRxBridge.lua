-- Turns a host observation into an Rx observable.

local Rx = require "Rx"
local HxObservations = import "HxObservations"

local HxRxBridge = {}

--- The present value of `observed[condition]`, unless that is nil or a function, and then every change.
function HxRxBridge.fromHxObservation(observed, condition)
    assert(observed, "observed must not be nil or false")
    assert(condition, "condition must not be nil or false")

    return Rx.Observable.create(function(observer)
        local present = observed[condition]
        if present ~= nil and type(present) ~= "function" then observer:onNext(present) end

        HxObservations.addObserver(observed, condition, observer, function(value) observer:onNext(value) end)
        return function() HxObservations.removeObserver(observed, condition, observer) end
    end)
end

return HxRxBridge
