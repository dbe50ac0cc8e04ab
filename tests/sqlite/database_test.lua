local Check = require "Check"
local Sql = require "Sql"
local Databases = require "QFSQLiteDatabaseImp"
local makeDatabase = Databases.makeDatabase
local Tests = {}

local kInUse = "Database is in use by a callback"
local kManyPages = "CREATE TABLE big AS SELECT zeroblob(4000) FROM (" .. Sql.counting(200) .. ")"

local function descriptorsIn(folder)
    local process = Check.readFile("/proc/self/stat"):match("%d+")
    return select(2, Check.run("ls", "-l", "/proc/" .. process .. "/fd"):gsub(folder:gsub("%p", "%%%0"), ""))
end

function Tests.testOpening(t)
    local folder = Check.tempFolder(t)
    local db = Sql.open(t, folder .. "\\a.db")
    db:exec("CREATE TABLE p(a)")
    Check.equal(tostring(db), 'QFSQLiteDatabaseImp( "' .. folder .. '\\a.db" )')
    Check.equal(Check.output("ls", folder), "a.db")

    Check.equal(Check.raises("Fatal", makeDatabase, folder .. "/no/a.db"), 'Fatal database error at path "' .. folder
        .. '/no/a.db": no native db pointer available!\n  sql: open (error code 14)')
    Check.raises("(error code 14)", makeDatabase, "file:no/such/folder?mode=memory")
    Check.raises("Assertion failed: numParams == 1", makeDatabase, ":memory:", 1)
    Check.raises("requires a string or QFTransitableSQLiteDatabase", makeDatabase, 42)
    Check.equal(Databases.releaseMemory(1000), 0)

    db:exec("BEGIN; INSERT INTO p VALUES (1)")
    local second = Sql.open(t, folder .. "/a.db")
    Check.raises("database table is locked", second.exec, second, "SELECT * FROM p")
end

function Tests.testStateAndSettings(t)
    local db = Sql.open(t, Check.tempFolder(t) .. "/a.db")
    db:setChunkSize(5 * 2 ^ 20)
    db:setChunkSize(4096)
    db:setChunkSize(2 ^ 20)
    db:exec("CREATE TABLE p(a); BEGIN; INSERT INTO p(rowid) VALUES (1), (1 << 40)")
    Check.equal({ db:getAffectedRowCount(), db:getLastInsertRowID(), db:getAutoCommit() }, { 2, 2 ^ 40, false })
    Check.equal(Check.output("stat", "-c", "%s", db:path()), "1048576")

    for _, bytes in ipairs { 4095, 5 * 2 ^ 20 + 1, -1, 2 ^ 32 + 4096 } do
        Check.raises("Chunk size should be between 4K and 5mb", db.setChunkSize, db, bytes)
    end
    Check.raises("setChunkSize failed in SQLite codebase", db.setChunkSize, Sql.open(t), 4096)
end

function Tests.testWrongArgumentsAndClosedDatabasesRaise(t)
    local db = Sql.open(t)
    local transitable = Sql.open(t):createTransitableRefAndClose()
    for _, case in ipairs {
        { "Assertion failed: lua_gettop( L ) == 2", "exec" },
        { "string expected", "prepare", {} },
        { "Assertion failed: lua_gettop( L ) == 1", "close", 1 },
        { "requires a table of error handlers", "installErrorHandlers", print },
        { "requires a lua function", "setFatalErrorHook", {} },
        { "Assertion failed: lua_isfunction( L, 2 ) || lua_isnil( L, 2 )", "setCommitHook" },
        { "(item 2: string expected, got table)", "registerCustomStringOrder", { "a", {} } },
        { "QFSQLiteDatabaseImp expected", "onlineBackup", transitable },
    } do
        Check.raises(case[1], db[case[2]], db, unpack(case, 3))
    end

    db:close()
    Check.equal({ db:path(), tostring(db) }, { ":memory:", 'QFSQLiteDatabaseImp( ":memory:" CLOSED )' })
    for method, argument in pairs {
        exec = "", prepare = "", registerCustomStringOrder = {}, setProgressCallback = print, setCommitHook = print,
        getAffectedRowCount = 0, getLastInsertRowID = 0, getAutoCommit = 0, setChunkSize = 4096, setChangeCounter = 1,
        onlineBackup = db,
    } do
        Check.raises("Database has been closed", db[method], db, argument)
    end
    Check.raises('Database ":memory:" has already been closed.', db.close, db)
    Check.raises('Database ":memory:" has already been closed.', db.createTransitableRefAndClose, db)
    Check.raises("expected sqlite3 object but the result was invalid.", db.onlineBackup, Sql.open(t), db)

    Check.equal(transitable:path(), "")
    transitable:close()
    transitable:close()
    Check.equal(transitable:path(), "<CLOSED DB>")
    Check.raises("it's already closed.", makeDatabase, transitable)
end

Tests.testAConnectionMovesThroughThreeProcessors = Check.async(function(t)
    local folder = Check.output("realpath", Check.tempFolder(t))
    local db = makeDatabase(folder .. "/a.db")
    db:exec("CREATE TABLE visits(name)")
    db:setChangeCounter(5)
    db:setCommitHook(function() return false end)
    db:registerCustomStringOrder { "c", "a", "b" }
    local first = db:createTransitableRefAndClose()
    db:registerCustomStringOrder { "b" }
    db = nil
    collectgarbage()

    local travelling, order = first, nil
    for _, name in ipairs { "a", "b", "c" } do
        local backupPath = name == "b" and folder .. "/backup.db" or nil
        travelling, order = Check.call(Check.worker("Keeper.lua :: " .. name), "visit", travelling, backupPath)
    end
    Check.equal(order, { "c", "a", "b" })
    Check.equal({ first:path(), travelling:path() }, { "<CLOSED DB>", folder .. "/a.db" })
    Check.equal(descriptorsIn(folder), 1)
    travelling:close()

    local backup = makeDatabase(folder .. "/backup.db")
    Check.equal(Sql.column(backup, "SELECT name FROM visits"), { "a", "b" })
    backup:close()
    Check.equal(descriptorsIn(folder), 0)
end)

function Tests.testStatementsStayOutOfAConnectionThatWasHandedOver(t)
    local old = Sql.open(t)
    old:exec("CREATE TABLE p(a)")
    local insert, running = old:prepare("INSERT INTO p VALUES (?)"), old:prepare("INSERT INTO p VALUES (1) RETURNING a")
    running:step()
    local transitable = old:createTransitableRefAndClose()
    running:reset()

    local new, commits = Sql.open(t, transitable), 0
    new:setCommitHook(function() commits = commits + 1 end)
    for _, method in ipairs { "bind", "bindByPosition", "step", "gatherArray" } do
        Check.raises("Database has been closed", insert[method], insert, 1)
    end
    insert:finalize()
    running:finalize()
    Check.equal({ commits, Sql.value(new, "SELECT count(*) FROM p") }, { 0, 1 })

    -- Ending this one would commit, and so call the next owner's hook.
    running = new:prepare("INSERT INTO p VALUES (2) RETURNING a")
    running:step()
    Check.raises("due to active statements", makeDatabase, new:createTransitableRefAndClose())
    running:finalize()
end

function Tests.testCollectionClosesWhatWasForgotten(t)
    local folder = Check.output("realpath", Check.tempFolder(t))
    makeDatabase(folder .. "/a.db"):prepare("SELECT 1"):step()
    makeDatabase(folder .. "/b.db"):createTransitableRefAndClose()
    collectgarbage()
    Check.equal(descriptorsIn(folder), 0)
end

function Tests.testBackupProgress(t)
    local source, destination = Sql.open(t), Sql.open(t)
    source:exec(kManyPages)
    destination:exec("CREATE TABLE old(a)")
    source:onlineBackup(destination, function() end)
    Check.equal(Sql.column(destination, "SELECT name FROM sqlite_master"), { "old" })

    local fractions, errors, query = {}, {}, destination:prepare("SELECT * FROM old")
    local function failure(...) return select(2, pcall(...)) end
    source:onlineBackup(destination, function(fraction)
        fractions[#fractions + 1] = fraction
        errors = {
            failure(source.close, source),
            failure(destination.createTransitableRefAndClose, destination),
            failure(destination.exec, destination, "SELECT * FROM old"),
            failure(destination.prepare, destination, "SELECT * FROM old"),
            failure(query.gatherArray, query),
            failure(Sql.value, source, "SELECT count(*) FROM big"),
        }
        error("ignored")
    end)
    local pages = Sql.value(source, "PRAGMA page_count")
    Check.equal(fractions, { 50 / pages, 100 / pages, 150 / pages, 200 / pages })
    Check.equal(errors, { kInUse, kInUse, kInUse, kInUse, kInUse, 200 })
    Check.equal(Sql.value(destination, "SELECT count(*) FROM big"), 200)
end

function Tests.testBackupsThatCannotBeMade(t)
    local folder = Check.tempFolder(t)
    local source, destination = Sql.open(t, folder .. "/a.db"), Sql.open(t)
    source:exec(kManyPages)
    source:onlineBackup(source)
    source:onlineBackup(Sql.open(t, folder .. "/./a.db"))

    destination:exec("CREATE TABLE p(a); BEGIN; SELECT * FROM p")
    Check.equal(Check.raises("in use", source.onlineBackup, source, destination),
        'Database "' .. folder .. '/a.db": destination database is in use\n  sql: onlineBackup (error code 1)')

    destination:exec("COMMIT; CREATE TEMP TABLE q AS SELECT 1")
    local running = destination:prepare("SELECT * FROM temp.q")
    running:step()
    Check.raises("destination database is in use", source.onlineBackup, source, destination, function()
        running:finalize()
        return true
    end)

    local otherPageSize = Sql.open(t)
    otherPageSize:exec("PRAGMA page_size = 512; CREATE TABLE p(a)")
    Check.raises("readonly database\n  sql: onlineBackup (error code 8)", source.onlineBackup, source, otherPageSize)
end

return Tests
