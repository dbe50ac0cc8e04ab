-- qfhost collected.lua PATH SETTER SHAPE: adds a row to the file at PATH while, in the callback that SETTER installs,
-- the collector ends what SHAPE left open on another object of the same file, which was reading the table q. Then
-- another object writes to q, and it prints the rows of p and q.

local host = require "HxHost"
local makeDatabase = require("QFSQLiteDatabaseImp").makeDatabase
local path, setter, shape = unpack(host.args)

local db = makeDatabase(path)
db:exec("CREATE TABLE p(a); CREATE TABLE q(a); INSERT INTO q VALUES (0)")

-- Each leaves behind nothing that refers to what it made.
local shapes = {
    -- A statement of another object, stepped once, so that it is running.
    statement = function(other) other:prepare("SELECT a FROM q"):step() end,
    -- Another object with nothing running.
    object = function() makeDatabase(path) end,
    -- Another object with a statement stepped once.
    objectWithStatement = function() makeDatabase(path):prepare("SELECT a FROM q"):step() end,
    -- A connection handed over, and never adopted.
    transitable = function() makeDatabase(path):createTransitableRefAndClose() end,
}
local other = makeDatabase(path)
shapes[shape](other)

local collected = false
db[setter](db, function()
    if not collected then
        collected = true
        collectgarbage()
    end
    return true
end, 1)
db:exec("INSERT INTO p VALUES (1)")
db[setter](db, nil)

local writer = makeDatabase(path)
writer:exec("INSERT INTO q VALUES (2)")
local rows = writer:prepare("SELECT a FROM p UNION ALL SELECT a FROM q"):gatherArray()
print(table.concat(rows, " "))
writer:close()
other:close()
db:close()
