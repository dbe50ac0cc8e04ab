local Check = require "Check"
local Network = require "Network"
local Reachability = require "QFReachabilityImp"
local Tests = {}

Tests.testWhichRoutesCount = Check.async(function()
    local calls = Network.listen()
    local function expect(status, command)
        if command then Network.ip(command) end
        Reachability.hostIsReachable("host"):close()
        Check.equal({ calls:next() }, { "host", status }, command)
    end
    for _, name in ipairs { "eth0", "wwan0", "ppp0" } do Network.addInterface(name) end

    expect("unreachable", "route add 0.0.0.0/1 dev eth0")
    expect("unreachable", "route add default dev lo metric 1")
    expect("unreachable", "route add unreachable default metric 2")
    expect("wifi", "route add default dev eth0 metric 3")
    expect("wwan", "route add default dev wwan0 metric 4")
    expect("wifi", "link del wwan0")
    expect("wwan", "route add default dev ppp0 metric 5")
    expect("wifi", "link del ppp0")

    Network.ip("link set eth0-peer down")
    Network.await("eth0", "NO%-CARRIER")
    expect("unreachable")

    Network.addInterface("eth1")
    expect("wifi", "-6 route add default dev eth1")
end)

return Tests
