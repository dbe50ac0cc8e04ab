-- Error handlers, the progress callback and the commit hook.

local Check = require "Check"
local Sql = require "Sql"
local Sets = require "QFSQLiteSetLogicImp"
local Tests = {}

local kInUse = "Database is in use by a callback"
local kCanceled = "<<<SQLite operation canceled by user>>>"
local kLongQuery = "SELECT count(*) FROM (" .. Sql.counting(1000) .. ")"
-- Ample for a slow build to start a process, and short of the test's own limit: a call that waits for ever fails here.
local kHangSeconds = 10
-- A run of two processors that cross takes a few seconds under TSan, and several times that on a busy machine.
local kCrossingSeconds = 50

-- Installs every kind of handler, or only the hook, and gives the list of their calls.
local function listen(db, withHandlers)
    local calls = {}
    local function recorder(name)
        return function(...) calls[#calls + 1] = { name, ... } end
    end
    db:setFatalErrorHook(recorder("hook"))
    db:installErrorHandlers(withHandlers and {
        raiseFatalCorruptionError = recorder("corrupt"),
        raiseFatalButNotCorruptError = recorder("other"),
        raiseUserInterruptError = recorder("interrupt"),
    } or {})
    return calls
end

function Tests.testFatalErrorsReachTheirHandlerOrTheHook(t)
    local garbage = Check.writeFile(Check.tempFolder(t) .. "/garbage.db", ("not a database "):rep(100))
    for _, case in ipairs {
        { garbage, "SELECT * FROM sqlite_master", "file is not a database", 26, "corrupt", "corrupt" },
        { ":memory:", "SELECT test_corrupt_db_error(1)", "testing corrupt db error", 11, "corrupt", "corrupt" },
        { ":memory:", "SELECT test_transient_io_error()", "testing transient I/O error", 10, "other", "IO" },
        { ":memory:", "SELECT [PRIMARY KEY must be unique]", "no such column: PRIMARY KEY must be unique", 1, "other", "IO" },
    } do
        local path, sql, message, code, handler, kind = unpack(case)
        local db = Sql.open(t, path)
        local calls = listen(db, true)
        db:exec(sql)
        Check.equal(calls, { { handler, path, message, sql } })

        calls = listen(db, false)
        Check.equal(Check.raises("Fatal", db.exec, db, sql),
            ('Fatal database error at path "%s": %s\n  sql: %s (error code %d)'):format(path, message, sql, code))
        Check.equal(calls, { { "hook", kind, path, message, sql } })
    end
end

function Tests.testADamagedPageIsCorruption(t)
    local path = Check.tempFolder(t) .. "/a.db"
    local db = Sql.open(t, path)
    db:exec("CREATE TABLE p AS " .. Sql.counting(10))
    db:close()
    Check.output("dd", "if=/dev/zero", "of=" .. path, "bs=4096", "seek=1", "count=1", "conv=notrunc")

    db = Sql.open(t, path)
    Check.equal({ db:installErrorHandlers {}, db:setFatalErrorHook(print), db:setFatalErrorHook(print) }, { false, false, true })
    assert(db:installErrorHandlers {
        raiseFatalCorruptionError = function(_, message)
            db:close()
            error("handled: " .. message)
        end,
    })
    Check.raises("handled: database disk image is malformed", Sql.rows, db, "SELECT * FROM p")
end

function Tests.testOrdinaryErrorsCarryTheWholeSqlAndReachNoHandler(t)
    local db = Sql.open(t)
    local calls = listen(db, true)
    local sql = "SELECT nothing_here -- " .. ("%s%n"):rep(5000)
    Check.equal(Check.raises("no such column", db.prepare, db, sql),
        'Database ":memory:": no such column: nothing_here\n  sql: ' .. sql .. " (error code 1)")
    Check.equal(calls, {})
end

function Tests.testProgressCallback(t)
    local db = Sql.open(t)
    local calls = listen(db, true)
    local statement = db:prepare(kLongQuery)
    db:setProgressCallback(function() end)
    Check.raises(kCanceled, statement.step, statement)
    Check.equal(calls, { { "interrupt", ":memory:", "interrupted", kLongQuery } })
    statement:reset()

    for _, arguments in ipairs { Check.pack(error), Check.pack(os.time, 1), Check.pack(print, 0), Check.pack(nil) } do
        db:setProgressCallback(unpack(arguments, 1, arguments.n))
        Check.equal(statement:gatherArray(), { 1000 })
    end
end

function Tests.testCommitHook(t)
    local db = Sql.open(t)
    db:exec("CREATE TABLE p(a)")
    local calls, heard = listen(db, true), nil
    db:setCommitHook(function(path)
        heard = path
        return false
    end)
    Check.equal(Check.raises("19", db.exec, db, "INSERT INTO p VALUES (1)"),
        'Database ":memory:": constraint failed\n  sql: INSERT INTO p VALUES (1) (error code 19)')
    Check.equal({ heard, calls, Sql.value(db, "SELECT count(*) FROM p") }, { ":memory:", {}, 0 })

    for _, hook in ipairs { error, function() end, function() return true end } do
        db:setCommitHook(hook)
        db:exec("INSERT INTO p VALUES (1)")
    end
    Check.equal(Sql.value(db, "SELECT count(*) FROM p"), 3)
end

-- SQLite forbids a commit hook to touch its connection: a COMMIT from the hook would even come back to it.
function Tests.testTheCommitHookCannotUseItsConnection(t)
    local db, other = Sql.open(t), Sql.open(t)
    db:exec("CREATE TABLE p(a)")
    local count = db:prepare("SELECT count(*) FROM p WHERE a > ?")
    local errors, calls = {}, 0
    local function try(...) errors[#errors + 1] = select(2, pcall(...)) or "none" end
    db:setCommitHook(function()
        calls = calls + 1
        try(db.exec, db, "COMMIT")
        try(db.exec, db, "PRAGMA journal_mode=WAL")
        try(db.prepare, db, "SELECT 1")
        try(count.bind, count, 1, 0)
        try(count.step, count)
        try(db.onlineBackup, db, other)
        try(other.onlineBackup, other, db)
        try(count.reset, count)
        try(db.registerCustomStringOrder, db, { "b", "a" })
        try(Sets.registerSetModule, { _db = db })
        try(db.setChunkSize, db, 65536)
        try(count.finalize, count)
        try(other.exec, other, "CREATE TABLE q(b)")
        return true
    end)
    db:exec("BEGIN; INSERT INTO p VALUES (1); COMMIT")
    Check.equal(errors, { kInUse, kInUse, kInUse, kInUse, kInUse, kInUse, kInUse, kInUse, kInUse, kInUse, kInUse,
        kInUse, "none" })
    count:bind(1, 0)
    Check.equal({ calls, db:getAutoCommit(), count:gatherArray() }, { 1, true, { 1 } })
    count:finalize()
end

-- Objects on one file share its cache, which a database holds while its callback runs: from there, any other way to
-- that file would wait for this very thread. Each case runs in a process of its own, which a hang cannot outlive.
function Tests.testACallbackCannotReachItsFileByAnotherWay(t)
    local folder = Check.tempFolder(t)
    for _, setter in ipairs { "setCommitHook", "setProgressCallback" } do
        for _, case in ipairs {
            { "exec", kInUse }, { "prepare", kInUse }, { "onlineBackup", kInUse }, { "open", kInUse },
            { "step", kInUse }, { "left", kInUse }, { "close", kInUse }, { "behind", kInUse }, { "attached", kInUse },
            { "attach", kInUse }, { "preparedAttach", kInUse }, { "elsewhere", "none" },
        } do
            local call, expected = unpack(case)
            local path = ("%s/%s-%s.db"):format(folder, setter, call)
            local output, code = Check.run("timeout", kHangSeconds, os.getenv("QFHOST"), "same_file.lua", path, setter, call)
            Check.equal({ output, code }, { expected .. "\n", 0 }, setter .. " " .. call)
            Check.equal(Sql.column(Sql.open(t, path), "SELECT a FROM p"), { 1 }, setter .. " " .. call)
        end
    end
end

-- Two processors, each with objects of its own on the files A and B, where a callback's work crosses to the file that
-- the other processor holds or waits for: see crossing.lua. No run may wait for ever, and every outer statement and
-- commit ends as it would alone, whichever way the files are taken. Each crossing is a test of its own, with time for
-- two slow runs.
do
    local kRounds = 50
    local function rowsOfEach(rounds)
        local rows = {}
        for n = 1, 10 do rows[n] = rounds end
        return rows
    end
    local function nonZero(count) return count > 0 and count or nil end
    local expected = {
        progress = function(one, two)
            return { rowsOfEach(kRounds), rowsOfEach(kRounds) }, { one.outer, two.outer }, { kRounds, kRounds }
        end,
        commit = function(one, two)
            return { { [1] = kRounds, [-1] = nonZero(two.through) }, { [1] = kRounds, [-1] = nonZero(one.through) } },
                { one.outer, two.outer }, { kRounds, kRounds }
        end,
        -- The reader goes on until the other is done, and finishes every statement.
        attached = function(one, two)
            return { {}, rowsOfEach(kRounds) }, { one.outer, two.outer >= kRounds }, { kRounds, true }
        end,
        -- Nothing waits back on the callback, which is never refused.
        oneWay = function(one, two)
            return { rowsOfEach(kRounds), {} }, { one.outer, one.refused, one.through > 0, two.outer >= kRounds },
                { kRounds, 0, true, true }
        end,
    }
    -- The same, with an ATTACH in the reader's `exec` or in a callback, or with files opened on both sides.
    expected.attachedInExec, expected.attachInCallback = expected.attached, expected.progress
    expected.openings = expected.attached

    for crossing, wanted in pairs(expected) do
        local name = "testTwoProcessorsNeverWaitForEachOther" .. crossing:sub(1, 1):upper() .. crossing:sub(2)
        Tests[name .. "_testTimeOut_" .. 2 * kCrossingSeconds + 10] = function(t)
            local folder = Check.tempFolder(t)
            for _, order in ipairs { { "a", "b" }, { "b", "a" } } do
                local label = crossing .. " " .. table.concat(order)
                local paths = {}
                for _, file in ipairs(order) do
                    paths[#paths + 1] = ("%s/%s-%s.db"):format(folder, table.concat(order), file)
                end
                local output, code = Check.run("timeout", kCrossingSeconds, os.getenv("QFHOST"), "crossing.lua",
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

function Tests.testCallbacksMayReplaceThemselvesButNotEndTheWork(t)
    for _, setter in ipairs { "setProgressCallback", "setCommitHook" } do
        local db = Sql.open(t)
        local statement = db:prepare("CREATE TABLE p AS " .. kLongQuery)
        local errors = {}
        db[setter](db, function()
            db[setter](db, os.time)
            db[setter](db, nil)
            collectgarbage()
            for _, method in ipairs { "close", "createTransitableRefAndClose" } do
                errors[#errors + 1] = select(2, pcall(db[method], db))
            end
            for _, method in ipairs { "finalize", "reset", "step" } do
                errors[#errors + 1] = select(2, pcall(statement[method], statement))
            end
            return true
        end)
        statement:runToCompletion()
        Check.equal(errors, { kInUse, kInUse, kInUse, kInUse, kInUse }, setter)
        Check.equal(Sql.value(db, "SELECT * FROM p"), 1000)
        db:close()
    end
end

-- It runs while the schema is being loaded too, when a table is known and its index is not yet.
function Tests.testAProgressCallbackCannotWrite(t)
    local path = Check.tempFolder(t) .. "/a.db"
    local db = Sql.open(t, path)
    db:exec("CREATE TABLE p(a); CREATE INDEX i ON p(a)")
    db:close()

    db = Sql.open(t, path)
    local errors = {}
    local function try(...) errors[select(2, pcall(...)) or "none"] = true end
    db:setProgressCallback(function()
        try(db.exec, db, "INSERT INTO p VALUES (1)")
        try(db.prepare, db, "INSERT INTO p VALUES (1)")
        return true
    end, 1)
    local insert, count = db:prepare("INSERT INTO p VALUES (1)"), db:prepare("SELECT count(*) FROM p")
    local rows
    db:setProgressCallback(function()
        db:setProgressCallback(nil)
        try(insert.step, insert)
        rows = count:gatherArray()
        return true
    end)
    db:exec(kLongQuery)
    Check.equal({ errors, rows }, { { [kInUse] = true }, { 0 } })
end

function Tests.testClosingLetsTheCallbacksGo(t)
    for _, ending in ipairs { "close", "createTransitableRefAndClose" } do
        local db, weak = Sql.open(t), setmetatable({}, { __mode = "k" })
        local function tracked(value)
            weak[value] = true
            return value
        end
        db:installErrorHandlers(tracked {})
        for _, setter in ipairs { "setFatalErrorHook", "setProgressCallback", "setCommitHook" } do
            db[setter](db, tracked(function() end))
        end
        t:attachOwned(db[ending](db) or db)
        collectgarbage()
        Check.equal(next(weak), nil, ending)
    end
end

return Tests
