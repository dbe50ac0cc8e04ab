-- A worker of crossing.lua: one processor's side of work on two files, MINE and OTHER. It gives how many outer
-- statements it ran, how many calls from its callback went through and how many were refused, and any other failure.

local Sql = require "Sql"
local makeDatabase = require("QFSQLiteDatabaseImp").makeDatabase

local kInUse = "Database is in use by a callback"
local kOuterRows = 10

-- Its reads take no lock on the tables, which would make the other's writes fail at once between two steps.
local function openToRead(path)
    local db = makeDatabase(path)
    db:exec("PRAGMA read_uncommitted = 1")
    return db
end

local function readCount(db)
    local statement = db:prepare("SELECT count(*) FROM p")
    local ok, failure = pcall(statement.gatherArray, statement)
    statement:finalize()
    if not ok then error(failure, 0) end
end

local function writeRow(db)
    db:exec("INSERT INTO p VALUES (-1)")
end

-- Each side tells the other file when it is done, for a reader that goes on until then. A row would not do: the reader
-- keeps the tables locked most of the time.
local function markerOf(path)
    return path .. "-done"
end

local function isDone(path)
    local marker = io.open(markerOf(path))
    return marker and marker:close()
end

-- Each side opens its objects first, and gives the work that the other side overlaps.

-- The objects that a refused call may have left with OTHER attached as b.
local mayHoldB = setmetatable({}, { __mode = "k" })

-- Attaches OTHER to an object in memory, which reads it and detaches it again. The object reads as `openToRead` does,
-- attached files too. `exec` stops at the statement that is refused, which may come after the ATTACH: so after a
-- refusal the next call first detaches b, if it is there.
local function attachToRead(db, other)
    if mayHoldB[db] then
        local ok, failure = pcall(db.exec, db, "DETACH b")
        if not ok and not failure:find("no such database: b", 1, true) then error(failure, 0) end
    end
    mayHoldB[db] = true
    db:exec(("ATTACH %q AS b; SELECT count(*) FROM b.p; DETACH b"):format(other))
    mayHoldB[db] = nil
end

-- Opens an object of OTHER and closes it again.
local function openAndClose(_, other)
    makeDatabase(other):close()
end

-- The callback, installed by `setter` on MINE, does `inner` with an object of OTHER, or with one in memory when
-- `inner` attaches OTHER itself.
local function withCallback(setter, outer, inner)
    return function(mine, other, rounds)
        local db = makeDatabase(mine)
        local there = inner == openAndClose and makeDatabase(":memory:")
            or inner == attachToRead and openToRead(":memory:") or openToRead(other)
        local report = { outer = 0, through = 0, refused = 0, failures = {} }
        db[setter](db, function()
            local ok, failure = pcall(inner, there, other)
            if ok then
                report.through = report.through + 1
            elseif failure:find(kInUse, 1, true) then
                report.refused = report.refused + 1
            else
                report.failures[#report.failures + 1] = failure
            end
            return true
        end, 1)
        return function()
            for _ = 1, rounds do
                db:exec(outer)
                report.outer = report.outer + 1
            end
            db[setter](db, nil)
            db:close()
            there:close()
            assert(io.open(markerOf(other), "w")):close()
            return report
        end
    end
end

-- Does `work` until it has done it ROUNDS times and the other side is done with MINE, and gives how many times.
local function untilDone(mine, rounds, work)
    local report = { outer = 0, failures = {} }
    repeat
        work()
        report.outer = report.outer + 1
    until report.outer >= rounds and isDone(mine)
    return report
end

-- Selects on MINE, with OTHER attached when it is given, and no callback, until the other side is done.
local function reader(mine, other, rounds)
    local db = openToRead(mine)
    local sql = "SELECT count(*) FROM p"
    if other then
        db:exec(("ATTACH %q AS b"):format(other))
        sql = "SELECT (SELECT count(*) FROM main.p) + (SELECT count(*) FROM b.p)"
    end
    return function()
        local report = untilDone(mine, rounds, function() Sql.value(db, sql) end)
        db:close()
        return report
    end
end

-- Attaches OTHER to MINE, reads both and detaches it again, all in one `exec`, until the other side is done.
local function execReader(mine, other, rounds)
    local db = openToRead(mine)
    local sql = ("ATTACH %q AS b; SELECT (SELECT count(*) FROM main.p) + (SELECT count(*) FROM b.p); DETACH b")
        :format(other)
    return function()
        local report = untilDone(mine, rounds, function() db:exec(sql) end)
        db:close()
        return report
    end
end

-- Opens objects of OTHER and closes them again, until the other side is done with MINE.
local function opener(mine, other, rounds)
    return function()
        return untilDone(mine, rounds, function() makeDatabase(other):close() end)
    end
end

local sides = {
    progress = withCallback("setProgressCallback", "INSERT INTO p " .. Sql.counting(kOuterRows), readCount),
    commit = withCallback("setCommitHook", "INSERT INTO p VALUES (1)", writeRow),
    attachInProgress = withCallback("setProgressCallback", "INSERT INTO p " .. Sql.counting(kOuterRows), attachToRead),
    openInProgress = withCallback("setProgressCallback", "INSERT INTO p " .. Sql.counting(kOuterRows), openAndClose),
    opener = opener,
    reader = reader,
    execReader = execReader,
}

local work
return {
    initMessageProcessor = function()
        require("Check").serve {
            ready = function(side, ...) work = sides[side](...) end,
            run = function() return work() end,
        }
    end,
}
