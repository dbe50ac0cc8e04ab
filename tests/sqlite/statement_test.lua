local Check = require "Check"
local Sql = require "Sql"
local KSData = require "KSDataImp"
local sampleEncoder = require("QFSQLiteDatabaseTestUtils").sampleEncoder
local Tests = {}

function Tests.testEveryValueTypeCrossesToAnotherClientAndBack(t)
    local bytes = {}
    for byte = 0, 255 do bytes[byte + 1] = string.char(byte) end
    local text, blob = "Zürich \0 📷", table.concat(bytes):rep(400)
    local path = Check.tempFolder(t) .. "/catalogue.db"
    local db = Sql.open(t, path)
    db:exec("CREATE TABLE ours(value)")
    local values = { nil, true, false, 3, -1.5e300, "", text, KSData.make(""), KSData.make(blob) }
    for i = 1, 9 do Sql.rows(db, "INSERT INTO ours VALUES (?)", values[i]) end
    Check.equal(Sql.column(db, "PRAGMA integrity_check"), { "ok" })

    Check.output("python3", "other_client.py", path)

    local found = Sql.column(db, "SELECT value FROM theirs ORDER BY rowid")
    assert(KSData.isData(found[8]) and KSData.isData(found[9]))
    found[8], found[9] = tostring(found[8]), tostring(found[9])
    Check.equal(found, { nil, 1, 0, 3, -1.5e300, "", text, "", blob, 2 ^ 53 })
end

function Tests.testShapesOfResults(t)
    local db = Sql.open(t)
    local sql = "SELECT column1 AS k, column2 AS v FROM (VALUES ('a', 1), (2, NULL), ('a', 3))"
    local tables = { { k = "a", v = 1 }, { k = 2 }, { k = "a", v = 3 } }
    for method, expected in pairs {
        step = Check.pack(tables[1]),
        stepValues = Check.pack("a", 1),
        runToCompletion = Check.pack(unpack(tables)),
        gatherArray = Check.pack { "a", 2, "a" },
        gatherArrayOfArray = Check.pack { { "a", 1 }, { 2 }, { "a", 3 } },
        gatherArrayOfTables = Check.pack(tables, 3),
        gatherMap = Check.pack { a = 3 },
        gatherSet = Check.pack { a = true, [2] = true },
    } do
        local statement = db:prepare(sql)
        Check.equal(Check.pack(statement[method](statement)), expected, method)
    end

    local empty = db:prepare(sql .. " LIMIT 0")
    Check.equal(Check.pack(empty:step()), Check.pack(nil))
    Check.equal(Check.pack(empty:stepValues()), Check.pack())
    Check.equal({ empty:gatherArrayOfTables() }, { {}, 0 })
    Check.equal(db:prepare("SELECT 1 AS a, 2 AS a, 3 AS b, NULL AS b"):step(), { a = 2 })
    Check.equal(db:prepare("VALUES (NULL, 1), ('k', 2), (X'00', 3)"):gatherMap(), { k = 2 })
    Check.equal(select("#", db:prepare("SELECT 1" .. (", 1"):rep(1999)):stepValues()), 2000)
    Check.equal(select("#", db:prepare(Sql.counting(20)):runToCompletion()), 20)
    Check.raises("too many rows - use step() instead", empty.runToCompletion, db:prepare(Sql.counting(21)))
    Check.raises("table index is nil", empty.gatherSet, db:prepare("SELECT NULL"))
end

function Tests.testBinding(t)
    local db = Sql.open(t)
    local statement = db:prepare("SELECT :a, @b, :a, typeof(?3)")
    statement:bind("@b", "x")
    statement:bind(1, true)
    statement:bind("?3", 3)
    Check.equal(statement:gatherArrayOfArray(), { { 1, "x", 1, "real" } })
    Check.equal(statement:gatherArrayOfArray(), { { [4] = "null" } }, "the bindings are cleared")
    statement:bindByPosition(1, 2, 3, {})
    statement:bindByPosition(5)
    statement:bind(2)
    Check.equal({ statement:stepValues() }, { 5, nil, 5, "null" })
    statement:reset()

    local closed = KSData.make("x")
    closed:close()
    for _, case in ipairs {
        { 'no such placeholder "a"', "a", 1 },
        { "Assertion failed: whichWildcard > 0", 0, 1 },
        { "(error code 25)", 2 ^ 32 + 1, 1 },
        { "Assertion failed: lua_gettop( L ) == 2 || lua_gettop( L ) == 3", 1, 2, 3 },
        { "QFSQLiteStatement:bind() - illegal data type used as value", 1, {} },
        { "QFSQLiteStatement:bind() - illegal data type used as value", 1, closed },
    } do
        Check.raises(case[1], statement.bind, statement, unpack(case, 2))
    end
    Check.raises('no such placeholder ":a"', statement.bind, db:prepare("SELECT ?, :a"), ":a", 1)

    for _, method in ipairs { "gatherArrayOfTables", "gatherMap", "gatherSet" } do
        statement:reset()
        statement:bindByPosition(1)
        statement[method](statement)
        Check.raises("(error code 21)", statement.bind, statement, 1, 1)
    end
end

function Tests.testPrepareTakesOneStatement(t)
    local db = Sql.open(t)
    db:prepare("SELECT 1; \t\r\n"):finalize()
    Check.raises("Assertion failed: stmt", db.prepare, db, "-- nothing")
    Check.equal(Check.raises("multiple", db.prepare, db, "SELECT 1; -- %s"),
        'Database ":memory:": multiple statements in one call to prepare\n\tStatement: SELECT 1; -- %s\n\t Tail:  -- %s')
end

function Tests.testColumnNamesFollowTheSchema(t)
    for method, firstRow in pairs {
        step = function(row) return row end,
        gatherArrayOfTables = function(rows) return rows[1] end,
    } do
        local db = Sql.open(t)
        db:exec("CREATE TABLE p(a, b); INSERT INTO p VALUES (1, 2)")
        local statement = db:prepare("SELECT * FROM p")
        Check.equal(firstRow(statement[method](statement)), { a = 1, b = 2 })
        statement:reset()
        db:exec("DROP TABLE p; CREATE TABLE p(b, c, d); INSERT INTO p VALUES (3, 4, 5)")
        Check.equal(firstRow(statement[method](statement)), { b = 3, c = 4, d = 5 })
    end
end

function Tests.testPlainFunctions(t)
    local db = Sql.open(t)
    local statement = db:prepare("SELECT ? AS a")
    for name, expected in pairs { gatherArray = { 7 }, gatherArrayOfArray = { { 7 } }, runToCompletion = { a = 7 } } do
        statement:getMethod("bindByPosition")(statement, 7)
        Check.equal(statement:getMethod(name)(statement), expected)
        Check.raises("QFSQLiteStatement expected", statement:getMethod(name), db)
    end
    Check.equal(Check.pack(statement:getMethod("step"), statement:getMethod(5)), Check.pack(nil, nil))
end

function Tests.testFinalizedStatements(t)
    local statement = Sql.open(t):prepare("SELECT :a")
    Check.equal(tostring(statement), 'QFSQLiteStatement( "SELECT :a" on database ":memory:" )')
    statement:finalize()
    Check.equal(tostring(statement), 'QFSQLiteStatement( "(finalized)" on database "(finalized)" FINALIZED )')
    for method in ([[step stepValues runToCompletion gatherArray gatherArrayOfTables gatherMap gatherArrayOfArray
            gatherSet reset]]):gmatch("%S+") do
        Check.raises("Statement has been finalized", statement[method], statement)
    end
    statement:bindByPosition(1)
    Check.raises("no such placeholder", statement.bind, statement, ":a", 1)
    Check.raises("sql: <finalized> (error code 21)", statement.bind, statement, 1, "x")
    Check.raises("sql: <finalized> (error code 21)", sampleEncoder, statement)
    Check.raises("DB statement finalized twice!", statement.finalize, statement)
end

function Tests.testAFailedStepIsRaisedAgainByResetAndFinalize(t)
    local db = Sql.open(t)
    db:exec("CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (1)")
    local insert = db:prepare("INSERT INTO p VALUES (1)")
    Check.equal(Check.raises("UNIQUE", insert.step, insert),
        'Database ":memory:": UNIQUE constraint failed: p.id\n  sql: INSERT INTO p VALUES (1) (error code 19)')
    Check.raises("(error code 19)", insert.reset, insert)
    Check.raises("(error code 19)", insert.step, insert)
    Check.raises("sql: finalize (error code 19)", insert.finalize, insert)
end

function Tests.testAStatementKeepsItsDatabaseAndOutlivesItsClose()
    local alive = setmetatable({ require("QFSQLiteDatabaseImp").makeDatabase(":memory:") }, { __mode = "v" })
    local db = alive[1]
    db:setChangeCounter(10)
    db:registerCustomStringOrder { "b", "a" }
    local statement = db:prepare("SELECT incrementChangeCounter(), 'b' < 'a' COLLATE custom_string_order")
    local failing = db:prepare("SELECT contains_word(1)")
    db = nil
    collectgarbage()
    alive[1]:close()
    Check.equal({ statement:stepValues() }, { 10, 1 })
    Check.raises('Fatal database error at path ":memory:": no native db pointer available!', failing.step, failing)
end

function Tests.testNativeCodeReadsRows(t)
    local db = Sql.open(t)
    local statement = db:prepare("VALUES (1, 2), (3, ?)")
    statement:bind(1, 4)
    Check.equal({ sampleEncoder(statement), sampleEncoder(statement) }, { 10, 10 }, "reset, with its bindings")
    Check.equal(sampleEncoder(db:prepare("SELECT 1 LIMIT 0")), 0)
    Check.equal(sampleEncoder(db:prepare("SELECT 2147483647, 1")), -2 ^ 31)
    Check.raises("QFSQLiteStatement expected", sampleEncoder, db)

    local failing = db:prepare("SELECT test_corrupt_db_error()")
    db:installErrorHandlers { raiseFatalCorruptionError = function() end }
    Check.equal(Check.pack(sampleEncoder(failing)), Check.pack(nil))
    db:installErrorHandlers { raiseFatalCorruptionError = function() failing:finalize() end }
    Check.raises("DB statement finalized twice!", failing.gatherArray, failing)
end

return Tests
