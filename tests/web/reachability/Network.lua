-- Shapes the test's private network, and listens to the reachability module.

local Check = require "Check"

local Network = {}

function Network.ip(command)
    return Check.output("sh", "-c", "ip " .. command)
end

--- Returns when `name` is running. Its peer is "NAME-peer".
function Network.addInterface(name)
    Network.ip(("link add %s type veth peer name %s-peer"):format(name, name))
    Network.ip("link set " .. name .. "-peer up")
    Network.ip("link set " .. name .. " up")
    Network.await(name, "state UP")
end

function Network.await(name, state)
    Check.eventually(function() return Network.ip("link show " .. name):find(state) end)
end

--- The inbox of the universe's reachability handler.
function Network.listen()
    local inbox = Check.inbox()
    require("QFReachabilityImp").registerReachabilityHandler(inbox.put)
    return inbox
end

return Network
