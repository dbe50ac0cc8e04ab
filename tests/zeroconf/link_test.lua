-- Against the system's real daemon and an independent peer. The tests run in the order of their names.

local Check = require "Check"
local Discovery = require "Discovery"
local succeed, fail = Discovery.succeed, Discovery.fail

local Tests = {}

local function startPeer(arguments, mode)
    return assert(io.popen("exec nsenter --net=/run/netns/peer /usr/bin/python3 peer.py " .. arguments, mode))
end

local function tell(peer, line)
    peer:write(line, "\n")
    peer:flush()
end

Tests.test1APeerSeesOurServiceComeChangeAndGo = Check.async(function()
    local await = Discovery.listen()
    succeed("start")
    local peer = startPeer("watch _ours._tcp.local.", "r")
    local name = "Our Album._ours._tcp.local."

    local id = succeed("publishService", "Our Album", "_ours._tcp", 1234, { key = "a\0\255", count = 5 }, false)
    Check.equal(await { event = "QFBonjourDidPublishService", id = id }.name, name)
    Check.equal(peer:read(), name .. " 1234 6100ff")
    succeed("updatePublishedService", id, { key = "b", padding = ("x"):rep(240), more = ("y"):rep(240) })
    Check.equal(peer:read(), name .. " 1234 62")
    fail(3, 0, "stopBrowseForServices", id)
    succeed("stopPublishService", id)
    Check.equal(peer:read(), name .. " gone")
    peer:close()
end)

Tests.test2WeSeeAPeersServiceAndCannotTakeItsName = Check.async(function()
    local await = Discovery.listen()
    local peer = startPeer("publish _theirs._tcp.local. Studio", "w")
    tell(peer, "first")

    local browse = succeed("browseForServices", "_theirs._tcp")
    local found = await { event = "QFBonjourBrowserDidAddService", id = browse }
    Check.equal({ found.name, found.type, found.domain, found.more }, { "Studio", "_theirs._tcp.", "local.", false })

    local resolve = succeed("resolveService", found.name, found.type, found.domain)
    for ip, isIPv6 in pairs { ["192.0.2.2"] = false, ["2001:db8::2"] = true } do
        Check.equal(await { id = resolve, ip = ip }, { event = "QFBonjourDidResolveService", id = resolve, ip = ip,
            isIPv6 = isIPv6, port = 4321, txt = { state = "first", raw = "a\0\255" } })
    end
    tell(peer, "second")
    await { id = resolve, txt = { state = "second" } }

    local refused = succeed("publishService", "Studio", "_theirs._tcp", 1, nil, false)
    Check.equal(await { event = "QFBonjourDidStopPublishService" },
        { event = "QFBonjourDidStopPublishService", id = refused, success = false, code = 6, platform_code = 0 })
    fail(3, 0, "stopPublishService", refused)
    succeed("publishService", "Studio", "_theirs._tcp", 1)
    Check.contains(await { event = "QFBonjourDidPublishService" }.name, "Studio #")

    peer:close()
    await { event = "QFBonjourBrowserDidRemoveService", id = browse, name = "Studio" }
    succeed("stop")
    succeed("start")
    fail(3, 0, "stopResolveService", resolve)
end)

Tests.test3WhatTheServiceCannotTakeIsRefused = Check.async(function()
    fail(3, 0, "publishService", "\255", "_ours._tcp", 1)
    fail(3, 0, "browseForServices", "_ours._tcp", "\192\175")
    fail(3, 0, "resolveService", "\237\160\128", "_ours._tcp", "local.")
    fail(3, 0, "resolveService", "\239\191\191", "_ours._tcp", "local.")
    fail(7, -65549, "publishService", "Name", "_ours._tcp", 1, { key = ("x"):rep(255) })
    fail(7, -65540, "publishService", ("n"):rep(64), "_ours._tcp", 1)
    -- A name that this machine's daemon holds already is refused by the call itself, not by the network, and is not
    -- renamed.
    local held = succeed("publishService", "Held", "_ours._tcp", 1, nil, false)
    for _, autoRename in ipairs { false, true } do
        fail(7, -65548, "publishService", "Held", "_ours._tcp", 2, nil, autoRename)
    end
    fail(7, -65548, "publishService", "Held", "_ours._tcp", 2)
    succeed("stopPublishService", held)
end)

Tests.test4ListenersComeAndGoWhileRepliesArrive = Check.async(function()
    local await = Discovery.listen()
    succeed("publishService", "Busy", "_busy._tcp", 1)
    await { event = "QFBonjourDidPublishService" }

    local answers = {}
    for i = 1, 4 do answers[i] = Check.send(Check.worker("Churn.lua :: " .. i), "churn", 10) end
    for _, answer in ipairs(answers) do
        while #answer == 0 do
            local found = Discovery.listen()
            local browse = succeed("browseForServices", "_busy._tcp")
            found { id = browse, name = "Busy" }
            succeed("stopBrowseForServices", browse)
        end
        Check.answer(answer)
    end
end)

Tests.test5LosingTheDaemonEndsPublicationsAndLeavesRequestsOpenAtExit = Check.async(function()
    local await = Discovery.listen()
    local id = succeed("publishService", "Doomed", "_ours._tcp", 1)
    succeed("browseForServices", "_ours._tcp")
    await { event = "QFBonjourDidPublishService", id = id }

    Check.output("sh", "-c", "kill $DNS_SD_DAEMON_PID")
    local ended = await { event = "QFBonjourDidStopPublishService", id = id }
    Check.equal({ ended.code, ended.platform_code }, { 7, -65537 })
    fail(3, 0, "updatePublishedService", id)
    fail(7, -65537, "browseForServices", "_ours._tcp")
end)

return Tests
