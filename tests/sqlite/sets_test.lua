local Check = require "Check"
local Sql = require "Sql"
local Sets = require "QFSQLiteSetLogicImp"
local Tests = {}

local kInvalid = "expected sqlite3 object but the result was invalid."

local function setOf(db, ...)
    return Sets.encodeSet(db:prepare("VALUES (" .. table.concat({ ... }, "), (") .. ")"))
end

local function openWithModule(t)
    local wrapper = { _db = Sql.open(t) }
    assert(Sets.registerSetModule(wrapper))
    return wrapper._db, wrapper
end

local function createTable(db, name, arguments)
    db:exec("CREATE VIRTUAL TABLE temp." .. name .. " USING QFSQLite_SetTable(" .. arguments .. ")")
end

function Tests.testSetLogic(t)
    local db = Sql.open(t)
    Check.equal(setOf(db, 5, 3, 7, 7, 9):toArray(), { 5, 7, 9 })
    Check.equal(setOf(db, "(1 << 32) + 1", "1 << 31", -1):toArray(), { 1, 2 ^ 31, 2 ^ 32 - 1 })

    local a, b, empty = setOf(db, 1, 3, 5), setOf(db, 2, 3), Sets.emptySet()
    Check.equal(a:setWithUnion(b):toArray(), { 1, 2, 3, 5 })
    Check.equal(a:setWithIntersection(b):toArray(), { 3 })
    assert(empty:setWithUnion(a) == a and a:setWithIntersection(empty) == empty and a ~= setOf(db, 1, 3, 6))
    a:copyFrom(a)
    Check.equal({ a.length, empty.length, empty:toArray() }, { 3, 0, {} })
    Check.raises("ResultSet expected", a.setWithUnion, a, db)
    Check.raises("Fatal database error", setOf, db, "test_transient_io_error()")
end

function Tests.testSetTables(t)
    local db, wrapper = openWithModule(t)
    local set = setOf(db, 1, 3, "1 << 31")
    Check.equal({ Sets.emptySet():_prepareForVirtualTable(wrapper), set:_prepareForVirtualTable(wrapper) }, { "1", "2" })
    createTable(db, "first", "2")
    db:exec("ALTER TABLE first RENAME TO s; CREATE TABLE p AS " .. Sql.counting(3))
    Check.equal(Sql.rows(db, "SELECT n, id FROM p CROSS JOIN s WHERE id = n"), { { 1, 1 }, { 3, 3 } })
    Check.equal(Sql.rows(db, "SELECT id, n FROM p RIGHT JOIN s ON id = n"), { { 1, 1 }, { 3, 3 }, { 2 ^ 31 } })
    for _, sql in ipairs { "INSERT INTO s VALUES (9)", "UPDATE s SET id = 9", "DELETE FROM s" } do
        Check.raises("(error code 8)", db.exec, db, sql)
    end

    local scan = db:prepare("SELECT id FROM s")
    scan:step()
    set:copyFrom(setOf(db, 8))
    set = nil
    collectgarbage()
    Check.equal(scan:gatherArray(), { 3, 2 ^ 31 }, "an open cursor keeps its ids")
    Check.equal(scan:gatherArray(), { 8 })

    createTable(db, "unknown", "77")
    createTable(db, "unnamed", "")
    Check.equal(Sql.rows(db, "SELECT * FROM unknown UNION SELECT * FROM unnamed"), {})
    Check.raises("xCreate requires zero or one arguments", createTable, db, "two", "1, 2")
end

function Tests.testTheModuleIsRegisteredOncePerConnection(t)
    local db, wrapper = openWithModule(t)
    local set, other = setOf(db, 4), { _db = db }
    Check.equal({ Sets.registerSetModule(wrapper), Sets.registerSetModule(other) }, { false, false })
    Check.raises(kInvalid, set._prepareForVirtualTable, set, other)
    createTable(db, "s", set:_prepareForVirtualTable(wrapper))

    local adopted = Sql.open(t, db:createTransitableRefAndClose())
    Check.raises(kInvalid, set._prepareForVirtualTable, set, wrapper)
    Check.raises(kInvalid, Sets.registerSetModule, wrapper)
    Check.equal(Sets.registerSetModule { _db = adopted }, false)
    Check.equal(Sql.column(adopted, "SELECT id FROM s"), { 4 })

    adopted:close()
    collectgarbage()
    wrapper._db = Sql.open(t)
    Check.raises(kInvalid, set._prepareForVirtualTable, set, wrapper)
    Check.equal({ Sets.registerSetModule(wrapper), set:_prepareForVirtualTable(wrapper) }, { true, "1" })
    Check.raises("bad argument #1 to 'registerSetModule' (key '_db': QFSQLiteDatabaseImp expected, got boolean)",
        function() Sets.registerSetModule { _db = true } end)
end

Tests.testAnotherUniverseChangesASharedSet = Check.async(function(t)
    local db, wrapper = openWithModule(t)
    local set, first, second = setOf(db, 1, 2), setOf(db, 1, 2), setOf(db, 10, 20, 30)
    createTable(db, "s", set:_prepareForVirtualTable(wrapper))
    local request = Check.send(Check.worker("SetWorker.lua"), "alternate", set, first, second)
    for _ = 1, 500 do
        local sum = Sql.value(db, "SELECT sum(id) FROM s")
        assert(sum == 3 or sum == 60, sum)
    end
    Check.answer(request)
    Check.equal(set:toArray(), { 10, 20, 30 })
end)

return Tests
