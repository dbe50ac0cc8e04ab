-- The other side of models.lua: it echoes requests, and serves a model.

require("QFCurrentThread").registerRequestDispatchHandler(function(request, _, selector, value)
    request:send("done", selector, value)
    request:close()
end)

local Server = {}

--- Posts `value` `count` times, as fast as it can, and closes.
function Server.flood(value, count, deliverAll)
    return {
        start = function(self)
            local stub = self.stub
            if deliverAll then stub:_setDeliverAllValues() end
            for _ = 1, count do
                stub:_postData(value)
            end
            stub:_closeModelStub()
        end,
    }
end

return Server
