local Check = require "Check"
local Sql = require "Sql"
local KSData = require "KSDataImp"
local openCache = require("KSDataCacheServiceImp").openCache
local Tests = {}

local function open(t, path, readOnly)
    local cache = assert(openCache(path, 4 * 2 ^ 20, not readOnly))
    t:attachOwned(cache)
    return cache
end

local function store(cache, ...)
    for _, key in ipairs { ... } do assert(cache:store(key, KSData.make("value of " .. key))) end
end

function Tests.testStoresFetchesAndRemoves(t)
    local cache = open(t, ":memory:anything")
    for _, bytes in ipairs { "a\0b", "", ("x"):rep(200000) } do
        Check.equal(cache:store("key\0ignored", KSData.make(bytes)), true)
        Check.equal(tostring(cache:fetch("key")), bytes)
    end
    Check.equal({ cache:remove("key"), cache:remove("key"), select("#", cache:fetch("key")) }, { true, true, 0 })

    store(cache, "", "7", "it's", "b", "c")
    Check.equal(cache:removeBulk {}, 0)
    local many = { "it's", 7, "it's", "') OR 1 --" }
    for i = 5, 40000 do many[i] = "absent" .. i end
    Check.equal(cache:removeBulk(many), 2)
    Check.equal(cache:enumerateKeys(), { "", "b", "c" })
    Check.equal({ cache:removeAll(), cache:enumerateKeys() }, { 3, {} })
end

function Tests.testEnumerates(t)
    local cache = open(t, ":temp:x")
    for key = 320, 201, -1 do store(cache, tostring(key)) end
    Check.equal({ #cache:enumerateKeys(), #cache:enumerateKeys(nil, -1) }, { 100, 120 })
    Check.equal(cache:enumerateKeys(250, 2), { "251", "252" })
end

function Tests.testWrongArgumentsAndClosedCaches(t)
    local cache = open(t, ":memory:")
    Check.raises("KSData expected", cache.store, cache, "key", "text")
    Check.raises("string expected", cache.fetch, cache, 5)
    for _, keys in ipairs { "a", { x = "a" }, { {} } } do
        Check.raises("table (string array) expected", cache.removeBulk, cache, keys)
    end
    for _, method in ipairs { "close", "haltAndDelete", "path", "store" } do
        Check.raises("KSSQLiteDataCache expected", cache[method], io.stdout)
        Check.raises("KSSQLiteDataCache expected", cache[method])
    end

    cache:close()
    cache:close()
    cache:checkpoint()
    cache:vacuum()
    Check.equal({ cache:store("a", KSData.make("")), cache:remove("a"), cache:removeBulk { "a" }, cache:removeAll() },
        { false, false, 0, 0 })
    Check.equal({ cache:enumerateKeys(), cache:path(), tostring(cache), cache:fetch("a") }, { {}, ":memory:", "KSSQLiteDataCache" })
end

function Tests.testTheFile(t)
    local folder = Check.tempFolder(t)
    local path = folder .. "\\cache.db"
    Check.equal({ openCache(path) }, { nil, "Failed to open data cache at: " .. path })
    local cache = open(t, path)
    store(cache, "a")

    local db = Sql.open(t, path)
    Check.equal(Sql.rows(db, "SELECT * FROM pragma_page_size, pragma_auto_vacuum, pragma_journal_mode"), { { 32768, 1, "wal" } })
    db:close()

    local reader = open(t, path, true)
    Check.equal({ reader:store("b", KSData.make("")), reader:removeBulk { "a" }, reader:removeAll() }, { false, 0, 0 })
    cache:vacuum()
    cache:checkpoint()
    store(cache, "b")
    Check.equal(tostring(reader:fetch("b")), "value of b")

    cache:haltAndDelete(true)
    Check.equal(Check.output("ls", folder), "")
end

function Tests.testCachesWithoutAFileDeleteNothing(t)
    local files, deleted = require "QFFileUtils", {}
    local delete = files.delete
    t:attachOwned { close = function() files.delete = delete end }
    function files.delete(path)
        deleted[#deleted + 1] = path
        error("ignored")
    end
    local path = Check.tempFolder(t) .. "/a"
    for _, name in ipairs { ":memory:", ":temp:", path } do open(t, name):haltAndDelete(true) end
    open(t, path):haltAndDelete()
    Check.equal(deleted, { path, path .. "-shm", path .. "-wal" })
end

function Tests.testFailuresLeaveNoTransactionOpen(t)
    local path = Check.tempFolder(t) .. "/cache.db"
    local cache, db = open(t, path), Sql.open(t, path)
    db:exec("INSERT INTO urlCache VALUES ('null', NULL)")
    Check.raises("An error occurred during the fetch", cache.fetch, cache, "null")
    store(cache, "a")
    Check.raises("An error occurred while enumerating keys", cache.enumerateKeys, cache, nil, 2.5)
    store(cache, "b")
    db:exec("CREATE TRIGGER keep BEFORE DELETE ON urlCache WHEN old.url = 'b' BEGIN SELECT RAISE(ABORT, 'kept'); END")
    Check.equal(cache:removeBulk { "a", "b" }, 0)
    store(cache, "c")
    Check.equal(Sql.column(db, "SELECT url FROM urlCache ORDER BY url"), { "a", "b", "c", "null" })
end

function Tests.testABusyFileIsWaitedForAndTriedAgainLater(t)
    local path = Check.tempFolder(t) .. "/cache.db"
    local cache, db = open(t, path), Sql.open(t, path)
    db:exec("BEGIN IMMEDIATE")
    cache:vacuum()
    db:exec("COMMIT")
    local schemaVersion = Sql.value(db, "PRAGMA schema_version")
    cache:vacuum()
    Check.equal(Sql.value(db, "PRAGMA schema_version"), schemaVersion + 1)

    -- The lock is given up only when the other process says that it is waiting.
    local opener = Check.writeFile(path .. ".lua", ("print(require('KSDataCacheServiceImp').openCache(%q, 0, true))"):format(path))
    db:exec("BEGIN IMMEDIATE")
    local output = io.popen(('"$QFHOST" %q 2>&1'):format(opener))
    t:attachOwned(output)
    Check.equal(output:read(), "KSSQLiteDataCacheServiceImp: Busy callback invoked")
    db:exec("COMMIT")
    Check.contains(output:read("*a"), "KSSQLiteDataCache\n")
end

function Tests.testEveryStoreSurvivesAKill(t)
    local path = Check.tempFolder(t) .. "/cache.db"
    local output = io.popen(('echo $$; exec "$QFHOST" cache_churn.lua %q'):format(path))
    local process, killed = output:read(), false
    local keys, counts = {}, { a = 0, b = 0, c = 0 }
    for line in output:lines() do
        local key, name = line:match("^stored ((%a)%-%d+)$")
        assert(key, line)
        keys[#keys + 1] = key
        counts[name] = counts[name] + 1
        if not killed and math.min(counts.a, counts.b, counts.c) > 22 then killed = os.execute("kill -9 " .. process) == 0 end
    end
    output:close()
    assert(killed, "the writers ended by themselves")

    local cache = open(t, path)
    for _, key in ipairs(keys) do Check.equal(tostring(cache:fetch(key)), key:rep(500)) end
    Check.equal(Sql.column(Sql.open(t, path), "PRAGMA integrity_check"), { "ok" })
end

return Tests
