local Bench = require "Bench"
local makeDatabase = require("QFSQLiteDatabaseImp").makeDatabase

local kRows = 100000
local kCreate = "CREATE TABLE photos(id, name, rating, taken); BEGIN"
local kInsert = "INSERT INTO photos VALUES (?, ?, ?, ?)"
local kSelect = "SELECT * FROM photos"
local kName = "Holidays/IMG_0001.jpg"

local function insertRows(path)
    local db = makeDatabase(path)
    db:exec(kCreate)
    local insert = db:prepare(kInsert)
    for row = 1, kRows do
        insert:bindByPosition(row, kName, row % 5, row / 7)
        insert:runToCompletion()
    end
    insert:finalize()
    db:exec("COMMIT")
    return db
end

-- The two sides take turns, so that a change in the machine's load meets both.
local function timeRatio(work, yardstick)
    local best, bestOfYardstick = math.huge, math.huge
    for _ = 1, 9 do
        best = math.min(best, Bench.bestSeconds(work, 1))
        bestOfYardstick = math.min(bestOfYardstick, Bench.bestSeconds(yardstick, 1))
    end
    return best / bestOfYardstick
end

local path = os.tmpname()
local db = insertRows(path)
db:exec([[UPDATE photos SET name =
    printf('%s/IMG_%d.jpg', CASE id % 3 WHEN 0 THEN 'Holidays' WHEN 1 THEN 'family' ELSE 'Zürich' END, id * 7919 % 100003)]])

local function gather()
    local statement = db:prepare(kSelect)
    assert(#statement:gatherArrayOfTables() == kRows)
    statement:finalize()
end

local luaSql = require("luasql.sqlite3").sqlite3():connect(path)
local function gatherWithLuaSql()
    local cursor, rows = luaSql:execute(kSelect), {}
    for row = 1, kRows + 1 do rows[row] = cursor:fetch({}, "a") end
    assert(#rows == kRows)
end
Bench.atLeast("gatherArrayOfTables: rows per second / LuaSQL's", 1 / timeRatio(gather, gatherWithLuaSql), 1.4)

local function insertFromLua() insertRows(":memory:"):close() end
local function insertFromC() require("SqliteYardsticks").insertRows(kCreate, kInsert, kRows, kName) end
Bench.atMost("bound inserts: time / a plain C loop's", timeRatio(insertFromLua, insertFromC), 2)

local function sortBy(collation)
    return function() db:exec("SELECT name FROM photos ORDER BY name COLLATE " .. collation) end
end
Bench.atMost("ORDER BY i18n_collate: time / NOCASE's", timeRatio(sortBy("i18n_collate"), sortBy("NOCASE")), 2.5)

luaSql:close()
db:close()
os.remove(path)
