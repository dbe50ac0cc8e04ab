-- Requests from the main universe to a processor that answers as QFRequestDispatcher does.

local Imp = require "HxMessageProcessorImp"
local Rx = require "Rx"

local observerOfTicket, lastTicket = {}, 0

Imp.setResponseHandler(function(ticket, status, selector, ...)
    local observer = observerOfTicket[ticket]
    if not observer then return end
    if status == "orphaned" then return observer:onError("orphaned") end
    if selector == "error" then return observer:onError(...) end
    if selector ~= "done" then observer:onNext(...) end
    if status then observer:onCompleted() end
end)

local Processor = {}
Processor.__index = Processor

--- An observable of the answers. Subscribing sends the request, and disposing cancels it.
function Processor:requestE(selector, ...)
    local values, count = { ... }, select("#", ...)
    return Rx.Observable.create(function(observer)
        lastTicket = lastTicket + 1
        local ticket = lastTicket
        local request = self.native:request(ticket, selector, unpack(values, 1, count))
        observerOfTicket[ticket] = observer
        return function()
            observerOfTicket[ticket] = nil
            request:close()
        end
    end)
end

function Processor:close()
    self.native:close()
end

return {
    start = function(id) return setmetatable({ native = Imp.start(id) }, Processor) end,
}
