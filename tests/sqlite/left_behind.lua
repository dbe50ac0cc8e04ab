-- qfhost left_behind.lua A B HOW: a statement on A is left behind by a hand-over; the object that adopts A attaches B
-- and closes, so that the statement keeps the connection open, with B. A progress callback on B then ends it, as HOW
-- says: by `finalize`, or by the collector. Ending it closes the connection, which would wait for B's cache, held by
-- the callback itself. Prints what the end gave, and the rows of B's table.

local host = require "HxHost"
local makeDatabase = require("QFSQLiteDatabaseImp").makeDatabase
local a, b, how = unpack(host.args)

local onA, onB = makeDatabase(a), makeDatabase(b)
onA:exec("CREATE TABLE p(a)")
onB:exec("CREATE TABLE p(a)")
local behind = onA:prepare("SELECT count(*) FROM p")
local adopted = makeDatabase(onA:createTransitableRefAndClose())
adopted:exec(("ATTACH %q AS b"):format(b))
adopted:close()

local ended
onB:setProgressCallback(function()
    if ended == nil then
        if how == "finalize" then
            ended = select(2, pcall(behind.finalize, behind)) or "finalized"
        else
            behind = nil
            collectgarbage()
            ended = "collected"
        end
    end
    return true
end, 1)
onB:exec("INSERT INTO p VALUES (1)")
onB:setProgressCallback(nil)
-- A refused `finalize` leaves the statement to be finalized now.
if behind then behind:finalize() end
print(ended, onB:prepare("SELECT count(*) FROM p"):gatherArray()[1])
onB:close()
