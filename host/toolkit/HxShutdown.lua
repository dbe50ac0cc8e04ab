-- What a universe wants done before the process ends.

local listeners = {}

local HxShutdown = {}

--- Lower orders run first, and equal ones as they were added.
function HxShutdown.addListener(name, order, fn)
    local position = #listeners + 1
    while position > 1 and listeners[position - 1].order > order do
        position = position - 1
    end
    table.insert(listeners, position, { name = name, order = order, fn = fn })
end

--- For the host. Each listener runs once, whatever becomes of the others.
function HxShutdown.runListeners()
    while #listeners > 0 do
        local listener = table.remove(listeners, 1)
        local succeeded, message = pcall(listener.fn)
        if not succeeded then debug.print(("shutdown listener %s failed: %s"):format(listener.name, tostring(message))) end
    end
end

return HxShutdown
