-- Answers a processor's requests by selector. Each value goes out as "data"; the last response is that, "done" or
-- "error". Takes the processor's request and priority handlers.

local QFCurrentThread = require "QFCurrentThread"

local kCancelled = -10000

local handlers, cancelOfRequest = {}, {}

local function answer(request, succeeded, result)
    local key = request:getRawRequestRef()
    local function finish(...)
        cancelOfRequest[key] = nil
        request:send("done", ...)
        request:close()
    end

    if not succeeded then
        finish("error", tostring(result))
    elseif type(result) == "table" and result.subscribe then
        local subscription
        cancelOfRequest[key] = function()
            subscription:dispose()
            finish("done")
        end
        subscription = result:subscribe(
            function(...) request:send(nil, "data", ...) end,
            function(reason) finish("error", reason) end,
            function() finish("done") end
        )
    elseif type(result) == "table" and result.onResult then
        cancelOfRequest[key] = function() result:cancel() end
        result:onResult(function(kind, value)
            if kind == "data" then finish(kind, value) else finish("error", value or kind) end
        end)
    else
        finish("data", result)
    end
end

QFCurrentThread.registerRequestDispatchHandler(function(request, _, selector, ...)
    if not handlers[selector] then return answer(request, false, "no handler for " .. tostring(selector)) end
    answer(request, pcall(handlers[selector], ...))
end)

QFCurrentThread.registerPriorityChangeHandler(function(key, priority)
    if priority == kCancelled and cancelOfRequest[key] then cancelOfRequest[key]() end
end)

return {
    --- `fn(values...)` returns the answer: a value, a promise or an observable.
    onMessageDo = function(selector, fn) handlers[selector] = fn end,
}
