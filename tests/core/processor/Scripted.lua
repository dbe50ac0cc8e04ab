-- A worker that does what the request's selector names, and can be held so that messages pile up behind it.

local thread = require "QFCurrentThread"

local kept, log, argument = {}, {}, nil
local actions = {}

function actions.echo(request, ...) request:send("done", "echo", ...) end
function actions.argument(request) request:send("done", nil, argument) end
function actions.drop(request) request:close() end
function actions.raise() error({}) end
function actions.collect(request) collectgarbage() request:send("done") end

function actions.count(request, last)
    for i = 1, last do request:send(nil, i) end
    request:send("done")
end

function actions.keep(request)
    kept[request:getRawRequestRef()] = request
    request:send(nil, "kept")
end

--- Blocks the processor until somebody has opened and closed the named pipe.
function actions.block(request, pipe)
    local file = assert(io.open(pipe))
    file:read("*a")
    file:close()
    request:send("done")
end

function actions.note(request, word)
    log[#log + 1] = word
    request:send("done")
end

function actions.log(request) request:send("done", nil, log) end

function actions.misuse(request)
    local _, badStatus = pcall(request.send, request, "finished")
    local _, badValue = pcall(request.send, request, "done", nil, print)
    local text = tostring(request)
    request:send("done", nil, badStatus, badValue, text)
    log = { request:send(nil, "more") }
    request:close()
    log[2], log[3] = request:send("done"), tostring(request)
end

thread.registerRequestDispatchHandler(function(request, _, selector, ...) actions[selector](request, ...) end)

thread.registerPriorityChangeHandler(function(reference, priority)
    log[#log + 1] = { priority, kept[reference]:send(nil, "priority", priority) }
end)

return { initMessageProcessor = function(given) argument = given end }
