-- Timing and the result rows of Lua benchmarks. report.h prints the same rows from C++.

local probes = require "BenchProbes"

local Bench = {
    now = probes.now, -- seconds on the monotonic clock
    cpuSeconds = probes.cpuSeconds, -- of all threads of the process
    threadCpuSeconds = probes.threadCpuSeconds,
    residentBytes = probes.residentBytes,
    peakResidentBytes = probes.peakResidentBytes,
}

--- The shortest of several runs of `work`, in seconds. Each run starts without garbage.
function Bench.bestSeconds(work, runs)
    local best = math.huge
    for _ = 1, runs or 5 do
        collectgarbage()
        local start = Bench.now()
        work()
        best = math.min(best, Bench.now() - start)
    end
    return best
end

local function printRow(what, figure, relation, target, met)
    print(("%-78s %10.2f  %s %-6g %s"):format(what, figure, relation, target, met and "ok" or "MISS"))
    io.stdout:flush()
end

function Bench.atLeast(what, figure, target)
    printRow(what, figure, ">=", target, figure >= target)
end

function Bench.atMost(what, figure, target)
    printRow(what, figure, "<=", target, figure <= target)
end

return Bench
