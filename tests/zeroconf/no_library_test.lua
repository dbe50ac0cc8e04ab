local Check = require "Check"
local Discovery = require "Discovery"
local native = require "QFBonjourImpRx_native"
local succeed, fail = Discovery.succeed, Discovery.fail

local Tests = {}

local kServiceNotRunning = -65563

Tests.testEveryCallIsAnsweredWithItsCode = Check.async(function()
    local cases = {
        -- when stopped, when started, the call
        { 1, 7, "publishService", "Name", "_photo._tcp", 80, { a = 1, b = ("x"):rep(256) } },
        { 1, 3, "publishService", "Name", "_photo._tcp", 80, { a = ("x"):rep(256) } },
        { 3, 3, "publishService", "Name", "", 80 },
        { 1, 7, "browseForServices", "_photo._tcp", {} },
        { 3, 3, "browseForServices", "" },
        { 1, 7, "resolveService", "Name", "_photo._tcp", "local." },
        { 1, 3, "resolveService", "Name", "_photo._tcp", "" },
        { 1, 3, "updatePublishedService", 5, "not a table" },
        { 1, 3, "stopPublishService", 5 },
        { 1, 3, "stopBrowseForServices", 2 ^ 40 },
        { 1, 3, "stopResolveService", 1e300 },
    }
    for column, operation in ipairs { "stop", "start" } do
        succeed(operation)
        for _, case in ipairs(cases) do
            fail(case[column], case[column] == 7 and kServiceNotRunning or 0, unpack(case, 3))
        end
    end
    for _, seconds in ipairs { 0.9, -3, 0 / 0 } do succeed("sleep", seconds) end
end)

Tests.testListenersHearEachStartAndStopUntilTheyClose = Check.async(function()
    local closed, open = Check.observe(native.observable), Check.observe(native.observable)
    closed.observable:close()
    for _, verb in ipairs { "Start", "Start", "Stop", "Stop" } do
        succeed(verb:lower())
        Check.equal({ open:next() }, { "data", { event = "QFBonjourWill" .. verb } })
        Check.equal({ open:next() }, { "data", { event = "QFBonjourDid" .. verb } })
    end
    Check.equal(#closed, 0)
end)

function Tests.testWrongArgumentsRaise()
    Check.raises("callback arg was not a function", native.start)
    for _, case in ipairs {
        { "Name, type and port are mandatory.", "publishService", "n", "t", 0.5 },
        { "Port out of range.", "publishService", "n", "t", 2 ^ 32 + 80 },
        { "Port out of range.", "publishService", "n", "t", -1 },
        { "TXT record key must be a string.", "publishService", "n", "t", 80, { "value" } },
        { "string expected, got boolean", "updatePublishedService", 1, { key = true } },
        { "(TXT record key: contains a zero byte)", "publishService", "n", "t", 80,
            { ["a\0b"] = "v" } },
        { "#2 to '?' (string contains a zero byte)", "publishService", "n\0m", "t", 80 },
        { "#3 to '?' (string contains a zero byte)", "browseForServices", "t", "local\0." },
        { "#4 to '?' (string contains a zero byte)", "resolveService", "n", "t", "local\0." },
        { "string expected", "publishService", "n", "t", 80, {}, true, {} },
        { "string expected", "resolveService", "n", "t" },
        { "serviceId is mandatory.", "stopPublishService", 0 },
        { "browseRequestId is mandatory.", "stopBrowseForServices", 0 },
        { "resolveRequestId is mandatory.", "stopResolveService", 0 },
        { "number expected", "sleep" },
    } do
        Check.raises(case[1], native[case[2]], print, unpack(case, 3))
    end
end

return Tests
