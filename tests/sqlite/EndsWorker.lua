-- A worker of ends_crossing.lua: one processor's side of work on two files, MINE and OTHER. It gives how many outer
-- statements it ran, how many calls from its callback went through and how many were refused, and any other failure.

local Sql = require "Sql"
local makeDatabase = require("QFSQLiteDatabaseImp").makeDatabase

local kInUse = "Database is in use by a callback"
local kOuterRows = 10
local kInsertRows = "INSERT INTO p " .. Sql.counting(kOuterRows)
-- Enough for every callback of a run that needs one.
local kStatementsLeft = 400
-- About as long as a few outer statements.
local kPauseLoops = 20000

-- Its reads take no lock on the tables, which would make the other's writes fail at once between two steps.
local function openToRead(path)
    local db = makeDatabase(path)
    db:exec("PRAGMA read_uncommitted = 1")
    return db
end

-- Each side tells the other file when it is done, for a side that goes on until then.
local function markerOf(path)
    return path .. "-done"
end

local function isDone(path)
    local marker = io.open(markerOf(path))
    return marker and marker:close()
end

local function pause()
    for _ = 1, kPauseLoops do end
end

local function newReport()
    return { outer = 0, through = 0, refused = 0, failures = {} }
end

local function tally(report, ok, failure)
    if ok then
        report.through = report.through + 1
    elseif tostring(failure):find(kInUse, 1, true) then
        report.refused = report.refused + 1
    else
        report.failures[#report.failures + 1] = tostring(failure)
    end
end

-- A progress callback after every step on MINE does `inner`, and the outer statements insert rows into MINE. Gives
-- the work, which ends by `finish()` and tells OTHER that it is done.
local function withProgress(mine, other, rounds, inner, finish)
    local db = makeDatabase(mine)
    local report = newReport()
    db:setProgressCallback(function()
        tally(report, pcall(inner))
        return true
    end, 1)
    return function()
        for _ = 1, rounds do
            db:exec(kInsertRows)
            report.outer = report.outer + 1
            -- Room for the other side to step while this one does not.
            pause()
        end
        db:setProgressCallback(nil)
        db:close()
        if finish then finish(report) end
        assert(io.open(markerOf(other), "w")):close()
        return report
    end
end

-- Does `work` until it has done it ROUNDS times and the other side is done with MINE.
local function untilDone(mine, rounds, work)
    local report = newReport()
    repeat
        work()
        report.outer = report.outer + 1
    until report.outer >= rounds and isDone(mine)
    return report
end

local sides = {}

-- Reads OTHER from the callback.
function sides.progress(mine, other, rounds)
    local there = openToRead(other)
    return withProgress(mine, other, rounds, function() Sql.value(there, "SELECT count(*) FROM p") end,
        function() there:close() end)
end

-- Steps a read of OTHER once, so that it is running, and finalizes it. When the finalizing is refused, the statement
-- is left to the collector, there and then.
function sides.stepOnceInProgress(mine, other, rounds)
    local there = openToRead(other)
    return withProgress(mine, other, rounds, function()
        local statement = there:prepare("SELECT count(*) FROM p")
        statement:step()
        -- Room for the other side to start a step, whose callback then waits for this one's file.
        pause()
        local ok, failure = pcall(statement.finalize, statement)
        if ok then return end
        statement = nil
        collectgarbage()
        error(failure, 0)
    end, function() there:close() end)
end

-- Makes statements on OTHER, idle, and hands OTHER's connection over: gives the transitable. Then each callback on
-- MINE resets the next one, or finalizes it, as ENDING says.
function sides.behindInProgress(mine, other, rounds, ending)
    local db = makeDatabase(other)
    local behind = {}
    for n = 1, kStatementsLeft do behind[n] = db:prepare("SELECT count(*) FROM p") end
    local transitable = db:createTransitableRefAndClose()
    local next = 1
    return withProgress(mine, other, rounds, function()
        local statement = behind[next]
        if not statement then return end
        statement[ending](statement)
        next = next + 1
    end, function()
        for n = ending == "finalize" and next or 1, #behind do behind[n]:finalize() end
    end), transitable
end

-- Adopts the connection of MINE, and steps with a callback that reads OTHER, or reads MINE with OTHER attached until
-- the other side is done, as HOW says.
function sides.adopter(mine, other, rounds, how, transitable)
    if how == "progress" then
        local adopted = makeDatabase(transitable)
        local there = openToRead(other)
        local report = newReport()
        adopted:setProgressCallback(function()
            tally(report, pcall(Sql.value, there, "SELECT count(*) FROM p"))
            return true
        end, 1)
        return function()
            for _ = 1, rounds do
                adopted:exec(kInsertRows)
                report.outer = report.outer + 1
            end
            adopted:setProgressCallback(nil)
            adopted:close()
            there:close()
            assert(io.open(markerOf(other), "w")):close()
            return report
        end
    end
    local adopted = makeDatabase(transitable)
    adopted:exec("PRAGMA read_uncommitted = 1")
    adopted:exec(("ATTACH %q AS b"):format(other))
    return function()
        local report = untilDone(mine, rounds, function()
            Sql.value(adopted, "SELECT (SELECT count(*) FROM main.p) + (SELECT count(*) FROM b.p)")
        end)
        adopted:close()
        return report
    end
end

-- Each callback on MINE finalizes the last statement of the next closed object of OTHER, which closes its connection.
function sides.lastOfClosedInProgress(mine, other, rounds)
    local left = {}
    for n = 1, kStatementsLeft do
        local closed = makeDatabase(other)
        left[n] = closed:prepare("SELECT count(*) FROM p")
        closed:close()
    end
    local next = 1
    return withProgress(mine, other, rounds, function()
        local statement = left[next]
        if not statement then return end
        statement:finalize()
        next = next + 1
    end, function()
        for n = next, #left do left[n]:finalize() end
    end)
end

-- Ways for an object in memory to open a new file: VACUUM INTO it, or ATTACH it by a bound name and DETACH it again.
local opens = {
    vacuum = function(memory, file) memory:exec(("VACUUM INTO %q"):format(file)) end,
    attach = function(memory, file)
        local attach = memory:prepare("ATTACH ? AS x")
        attach:bind(1, file)
        local ok, failure = pcall(attach.runToCompletion, attach)
        attach:finalize()
        if not ok then error(failure, 0) end
        memory:exec("DETACH x")
    end,
}

-- Every few callbacks on MINE, an object in memory opens a new file beside OTHER, as HOW says.
function sides.opensInProgress(mine, other, rounds, how)
    local memory = makeDatabase(":memory:")
    memory:exec("CREATE TABLE q AS " .. Sql.counting(10))
    local calls, copies = 0, 0
    return withProgress(mine, other, rounds, function()
        calls = calls + 1
        if calls % 5 ~= 0 or copies >= kStatementsLeft / 4 then return end
        copies = copies + 1
        opens[how](memory, ("%s-copy-%d"):format(other, copies))
    end, function() memory:close() end)
end

-- Opens objects of OTHER and closes them again, until the other side is done with MINE.
function sides.opener(mine, other, rounds)
    return function()
        return untilDone(mine, rounds, function() makeDatabase(other):close() end)
    end
end

local work
return {
    initMessageProcessor = function()
        require("Check").serve {
            ready = function(mine, other, rounds, side, ...)
                local given
                work, given = sides[side](mine, other, rounds, ...)
                return given
            end,
            run = function() return work() end,
        }
    end,
}
