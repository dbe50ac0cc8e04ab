local Check = require "Check"

local Tests = {}

-- Runs the source in a process of its own, whose home is `folder`, and gives its output.
local function run(folder, source)
    local script = Check.writeFile(folder .. "/script.lua", source)
    return Check.output("env", "-u", "XDG_CONFIG_HOME", "TZ=EAST-14", "HOME=" .. folder, os.getenv("QFHOST"),
        script)
end

function Tests.testLogLinesAreStampedAndEndInCrLf(t)
    local home = Check.tempFolder(t)
    Check.output("mkdir", "-p", home .. "/Documents/sub")
    local stamps = run(home, [[
        local writeLine = require("QFFileLogger").writeLine
        writeLine("unwritten", "line")
        writeLine("missing/folder", "line", true)
        local before = os.time()
        writeLine("sub\\app", "one\ntwo \255", true)
        for time = before, os.time() + 1 do print(os.date("%m/%d/%Y %H:%M:%S ", time)) end]])
    local log = Check.readFile(home .. "/Documents/sub/app.log")
    Check.contains(stamps, log:sub(1, 20))
    Check.equal(log:sub(21), "one\r\ntwo \239\191\189\r\n")
    Check.equal(Check.output("ls", home .. "/Documents"), "sub")
end

function Tests.testLinesOfSeveralThreadsStayWhole(t)
    local home = Check.tempFolder(t)
    Check.writeFile(home .. "/Writer.lua", [[
        return { initMessageProcessor = function(letter)
            for _ = 1, 50 do
                require("QFFileLogger").writeLine("shared", letter:rep(9000), true)
                require("QFLoggerImp").alwaysPrint(letter:rep(900))
            end
            require("Check").serve { finished = function() end }
        end }]])
    local printed = run(home, [[
        local HxHost, requests, running = require "HxHost", {}, 4
        require("QFCurrentThread").registerResponseDispatchHandler(function()
            running = running - 1
            if running == 0 then HxHost.exit(#requests - 4) end
        end)
        for letter in ("abcd"):gmatch(".") do
            local writer = require("QFMessagingProcessor").createForId("Writer.lua :: " .. letter)
            table.insert(requests, require("QFMessagingRequest").create(writer, "finished"))
        end
        HxHost.stayAlive()]])
    for length, text in pairs { [9000] = Check.readFile(home .. "/shared.log"), [900] = printed .. "\n" } do
        local count = 0
        for line in text:gmatch("(%a+)\r\n") do
            assert(line == line:sub(1, 1):rep(length), "lines are interleaved")
            count = count + 1
        end
        Check.equal(count, 200)
    end
end

function Tests.testDebugOutput(t)
    local output = run(Check.tempFolder(t), [[
        local Logger = require "QFLoggerImp"
        Logger.alwaysPrint(42)
        Logger.alwaysLogTraceback("%d", "fails silently")
        local function inner() Logger.alwaysLogTraceback(2, "count %d", 3) end
        local function outer() inner() end
        outer()
        local routine = coroutine.create(function() coroutine.yield() end)
        coroutine.resume(routine)
        string.format = nil
        Logger.alwaysLogTraceback(routine, "plain %d", 3)]])
    assert(output:find("^42\r\ncount 3\nstack traceback:\n[^\n]*'outer'"), output)
    assert(output:find("\nplain %%d\nstack traceback:\n[^\n]*'yield'"), output)
    Check.raises("Missing required argument. Expected: message", require("QFLoggerImp").alwaysPrint)
end

Tests.testDiagnosticRequestsReachEveryProcessor = Check.async(function()
    local worker, Native = Check.worker("Diagnosed.lua"), require "QFDiagnosticLogNative"
    Native.dumpAllUniverses { depth = 2 }
    Native.sendDiagnosticLogRequest()
    Check.equal(Check.call(worker, "takeMessages"), {
        { "debug_dumpUniverse", { depth = 2 } },
        { "QFDiagnosticLog_sendLogDataNow", "QFDiagnosticLogImp.lua" },
    })
end)

return Tests
