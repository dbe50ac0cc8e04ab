-- qfhost same_file.lua PATH SETTER CALL: adds a row to the file at PATH while, from the callback that SETTER installs,
-- CALL reaches the same file by another way. Prints the error that CALL raised, or "none".

local host = require "HxHost"
local makeDatabase = require("QFSQLiteDatabaseImp").makeDatabase
local path, setter, call = unpack(host.args)

local db, same = makeDatabase(path), makeDatabase(path)
local attaching, backup, lone = makeDatabase(":memory:"), makeDatabase(":memory:"), makeDatabase(":memory:")
db:exec("CREATE TABLE p(a)")
attaching:exec(("ATTACH %q AS x"):format(path))
local statement = same:prepare("SELECT * FROM p")
local closed = makeDatabase(path)
local left = closed:prepare("SELECT * FROM p") -- keeps the connection open
closed:close()
local handed = makeDatabase(path)
local behind = handed:prepare("SELECT * FROM sqlite_master")
behind:step() -- mid-run, so that resetting it asks for the cache
local transitable = handed:createTransitableRefAndClose()
local attachLater = makeDatabase(":memory:")
local preparedAttach = attachLater:prepare(("ATTACH %q AS z"):format(path)) -- run only in the callback
local calls = {
    exec = function() same:exec("INSERT INTO p VALUES (2)") end,
    prepare = function() same:prepare("SELECT 1") end,
    step = function() statement:step() end,
    left = function() left:step() end,
    close = function() same:close() end,
    behind = function() behind:reset() end,
    onlineBackup = function() same:onlineBackup(backup) end,
    open = function() makeDatabase(path):exec("SELECT 1") end,
    attached = function() attaching:exec("SELECT * FROM x.p") end,
    attach = function() lone:exec(("ATTACH %q AS y"):format(path)) end,
    preparedAttach = function() preparedAttach:runToCompletion() end,
    elsewhere = function()
        local other = makeDatabase(path .. "-elsewhere")
        other:exec("CREATE TABLE q(b); INSERT INTO q VALUES (1)")
        other:close()
        lone:exec(("ATTACH %q AS y; SELECT * FROM y.q"):format(path .. "-elsewhere"))
    end,
}

local result
db[setter](db, function()
    result = result or select(2, pcall(calls[call])) or "none"
    return true
end, 1)  -- the progress callback after every step
db:exec("INSERT INTO p VALUES (1)")
print(result)
for _, each in ipairs { statement, left, behind, preparedAttach } do each:finalize() end
transitable:close()
for _, each in ipairs { db, same, attaching, backup, lone, attachLater } do each:close() end
