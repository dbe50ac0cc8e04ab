-- Ends of statements and connections, and openings of files, that could wait for a callback's caches: by the collector,
-- by the script, or across two processors. Each case runs in a process of its own, which a hang cannot outlive.

local Check = require "Check"
local Sql = require "Sql"
local Tests = {}

-- Ample for a slow build to start a process, and short of the test's own limit: a call that waits for ever fails here.
local kHangSeconds = 10
-- A run of two processors takes about a second under TSan, and several times that on a busy machine.
local kCrossingSeconds = 40

-- The collector, in a callback on A, comes to something that another object of A left open: ending it there would
-- wait for this very thread. It is put off until the callback's statement is over, and then nothing of it holds the
-- table that it was reading.
function Tests.testTheCollectorPutsOffWhatWouldWaitForItsOwnCallback(t)
    local folder = Check.tempFolder(t)
    for _, setter in ipairs { "setProgressCallback", "setCommitHook" } do
        for _, shape in ipairs { "statement", "object", "objectWithStatement", "transitable" } do
            local path = ("%s/%s-%s.db"):format(folder, setter, shape)
            local output, code = Check.run("timeout", kHangSeconds, os.getenv("QFHOST"), "collected.lua", path, setter,
                shape)
            local warning = ({
                object = "QFSQLiteDatabaseImp was scheduled for GC before it was properly closed: %s\n",
                objectWithStatement = "QFSQLiteDatabaseImp was scheduled for GC before it was properly closed: %s\n",
                transitable = "QFTransitableSQLiteDatabase was scheduled for GC before it was properly closed: %s\n",
            })[shape] or ""
            Check.equal({ output, code }, { warning:format(path) .. "1 0 2\n", 0 }, setter .. " " .. shape)
        end
    end
end

-- A statement that a hand-over left behind keeps the connection open after its new object, which attached another
-- file, has closed: ending it from a callback on that file would close the connection, and wait for this very thread.
-- The script's `finalize` raises; the collector puts the end off until the callback's statement is over.
function Tests.testTheLastEndOfAConnectionHandedOverCountsWhatItAttached(t)
    local folder = Check.tempFolder(t)
    for _, how in ipairs { "finalize", "collect" } do
        local output, code = Check.run("timeout", kHangSeconds, os.getenv("QFHOST"), "left_behind.lua",
            ("%s/%s-a.db"):format(folder, how), ("%s/%s-b.db"):format(folder, how), how)
        local ended = how == "finalize" and "Database is in use by a callback" or "collected"
        Check.equal({ output, code }, { ended .. "\t1\n", 0 }, how)
    end
end

-- With nothing else going on, a callback vacuums into a new file.
function Tests.testACallbackCanVacuumIntoANewFile(t)
    local folder = Check.tempFolder(t)
    local db, memory = Sql.open(t, folder .. "/a.db"), Sql.open(t)
    db:exec("CREATE TABLE p(a)")
    memory:exec("CREATE TABLE q AS " .. Sql.counting(3))
    local failure
    db:setProgressCallback(function()
        db:setProgressCallback(nil)
        failure = select(2, pcall(memory.exec, memory, ("VACUUM INTO %q"):format(folder .. "/copy.db"))) or "none"
        return true
    end, 1)
    db:exec("INSERT INTO p VALUES (1)")
    Check.equal({ failure, Sql.column(Sql.open(t, folder .. "/copy.db"), "SELECT n FROM q") }, { "none", { 1, 2, 3 } })
end

-- Two processors on the files A and B, where one ends statements or opens a file from a callback while the other
-- holds or waits for that file: see ends_crossing.lua. No run may wait for ever, whichever way the files are taken,
-- and every outer statement ends as it would alone.
do
    local kRounds = 30
    local function rowsOfEach(rounds)
        local rows = {}
        for n = 1, 10 do rows[n] = rounds end
        return rows
    end
    -- Both insert rows in every round.
    local function bothWrite(one, two)
        return { rowsOfEach(kRounds), rowsOfEach(kRounds) }, { one.outer, two.outer }, { kRounds, kRounds }
    end
    -- The first inserts into its file, which is B; the second reads until the first is done.
    local function firstWrites(one, two)
        return { {}, rowsOfEach(kRounds) }, { one.outer, two.outer >= kRounds }, { kRounds, true }
    end
    local expected = {
        stepOnce = bothWrite,
        resetBehindFromCallback = bothWrite,
        finalizeBehindFromCallback = bothWrite,
        lastOfClosed = bothWrite,
        resetBehindAttached = firstWrites,
        finalizeBehindAttached = firstWrites,
        vacuumInto = firstWrites,
        attachBound = firstWrites,
    }

    for crossing, wanted in pairs(expected) do
        local name = "testNoEndFromACallbackWaitsForAnotherProcessor" .. crossing:sub(1, 1):upper() .. crossing:sub(2)
        Tests[name .. "_testTimeOut_" .. 2 * kCrossingSeconds + 10] = function(t)
            local folder = Check.tempFolder(t)
            for _, order in ipairs { { "a", "b" }, { "b", "a" } } do
                local label = crossing .. " " .. table.concat(order)
                local paths = {}
                for _, file in ipairs(order) do
                    paths[#paths + 1] = ("%s/%s-%s.db"):format(folder, table.concat(order), file)
                end
                local output, code = Check.run("timeout", kCrossingSeconds, os.getenv("QFHOST"), "ends_crossing.lua",
                    paths[1], paths[2], crossing, kRounds)
                Check.equal(code, 0, label .. ": " .. output)
                local report = assert(loadstring(output), output)()
                local one, two = unpack(report.sides)
                Check.equal({ one.failures, two.failures }, { {}, {} }, label)
                local rows, counts, values = wanted(one, two)
                Check.equal({ report.a, report.b, counts }, { rows[1], rows[2], values }, label)
            end
        end
    end
end

return Tests
