local Check = require "Check"
local Network = require "Network"
local Reachability = require "QFReachabilityImp"
local Tests = {}

Tests.testBrokersFollowTheDefaultRoute = Check.async(function(t)
    local calls = Network.listen()
    Check.raises("registerReachabilityHandler: must be called only once per thread", Network.listen)
    Check.raises("string expected", Reachability.hostIsReachable, {})
    local function expect(status, ...)
        for _, host in ipairs { ... } do Check.equal({ calls:next() }, { host, status }) end
    end

    Network.addInterface("eth0")
    local first, second = Reachability.hostIsReachable("é.test\0ignored"), Reachability.hostIsReachable(5)
    t:attachOwned(second)
    Check.equal(tostring(first), "< RCObject Proxy: Reachability >")
    expect("unreachable", "é.test", "5")

    Network.ip("route add default dev eth0")
    expect("wifi", "é.test", "5")

    first:close()
    local third = Reachability.hostIsReachable("third")
    t:attachOwned(third)
    expect("wifi", "third")
    Network.ip("route del default")
    expect("unreachable", "5", "third")
end)

return Tests
