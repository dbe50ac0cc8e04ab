-- Runs a table of tests under `qfhost --main`, where the library's test runner, which needs a processor, cannot.
-- Tests are written as for `qfhost --test`; the process ends with the first failure.

local HxEventLoop = require "HxEventLoop"
local HxHost = require "HxHost"

local function run(tests, names)
    local name = table.remove(names, 1)
    if not name then HxHost.exit(0) end

    local t, deadline = {}, nil
    function t.notifyTestDidFail(_, message)
        print("FAILED " .. name .. ": " .. message)
        HxHost.exit(1)
    end
    function t.notifyTestDidSucceed()
        if deadline then deadline:cancel() end
        for _, owned in ipairs(t) do
            owned:close()
        end
        print("ok " .. name)
        HxEventLoop.asap(function() run(tests, names) end)
    end
    function t.waitForTestToFinish(_, seconds)
        deadline = HxEventLoop.afterDelay(seconds, function() t:notifyTestDidFail("timed out") end)
    end
    t.attachOwned = table.insert

    local succeeded, message = xpcall(function() tests[name](t) end, debug.traceback)
    if not succeeded then t:notifyTestDidFail(tostring(message)) end
    if not deadline then t:notifyTestDidSucceed() end
end

return function(tests)
    local names = {}
    for name in pairs(tests) do
        table.insert(names, name)
    end
    table.sort(names)
    HxHost.stayAlive()
    run(tests, names)
end
