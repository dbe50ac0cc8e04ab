-- Hands tracked data to the listeners of this universe. Nothing leaves the process.

local listeners = {}

local Broadcaster = {}

--- `listener(name, data)` hears every broadcast.
function Broadcaster.addListener(listener)
    table.insert(listeners, listener)
end

function Broadcaster.broadcast(name, data)
    for _, listener in ipairs(listeners) do
        listener(name, data)
    end
end

return Broadcaster
