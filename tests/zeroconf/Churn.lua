-- A worker that keeps opening listeners, and closes each at its first event.

local native = require "QFBonjourImpRx_native"
local thread = require "QFCurrentThread"

thread.registerPriorityChangeHandler(function() end)
thread.registerRequestDispatchHandler(function(request, _, _, rounds)
    local function listen()
        native.observable(error):close()
        local listener, heard
        listener = native.observable(function()
            if heard then return end
            heard, rounds = true, rounds - 1
            listener:close()
            if rounds == 0 then request:send("done") else listen() end
        end)
    end
    listen()
end)

return { initMessageProcessor = function() end }
