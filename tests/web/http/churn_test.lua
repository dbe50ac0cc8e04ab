local Check = require "Check"
local Probes = require "HttpProbes"
local Tests = {}

local kWorkers, kRounds, kRequests = 4, 4, 20
-- Seconds. Hundreds of transfers and handshakes are slow under a sanitizer on a busy machine.
local kPatience = 240

-- Check.call would keep each request, and with it the worker, until the test ends.
local function call(...)
    local inbox = Check.send(...)
    local answer = Check.answer(inbox)
    inbox.request:close()
    return answer
end

local function round(number)
    local workers = {}
    for i = 1, kWorkers do
        workers[i] = Check.worker(("Churn.lua :: %d.%d"):format(number, i))
        call(workers[i], "start", kRequests)
    end
    for _, worker in ipairs(workers) do
        local stillOpen = math.random(0, kRequests / 2)
        Check.equal(Check.eventually(function() return call(worker, "leaveAt", stillOpen) end), {})
        worker:close()
    end
end

Tests.testProcessorsComeAndGoAndLeaveNothingBehind = Check.async(function()
    local before = Probes.holdings()
    for number = 1, kRounds do round(number) end
    -- Idle connections are closed after five seconds.
    Check.eventually(function()
        local now = Probes.holdings()
        return now.objects <= before.objects and now.descriptors <= before.descriptors
    end)
end, kPatience)

return Tests
