-- qfhost ends_crossing.lua A B CROSSING ROUNDS: two processors work on the files A and B, as CROSSING says, while one
-- of them ends statements or opens files from a callback. Prints, as a Lua chunk, each processor's report (see
-- EndsWorker.lua) and the rows of each file.

local host = require "HxHost"
local Sql = require "Sql"
local makeDatabase = require("QFSQLiteDatabaseImp").makeDatabase
local a, b, crossing, rounds = unpack(host.args)
rounds = tonumber(rounds)

-- The sides of the two processors: each a side of EndsWorker.lua and its files. The first gets ready first, and what
-- it gives goes to the second.
local crossings = {
    -- Each callback, after every step, steps a read of the other's file once and finalizes it.
    stepOnce = { { "stepOnceInProgress", a, b }, { "stepOnceInProgress", b, a } },
    -- A callback on B resets statements that a hand-over of A left behind, while the processor that adopted A steps
    -- with a callback that reads B, or reads A with B attached.
    resetBehindFromCallback = { { "behindInProgress", b, a, "reset" }, { "adopter", a, b, "progress" } },
    resetBehindAttached = { { "behindInProgress", b, a, "reset" }, { "adopter", a, b, "attached" } },
    -- The same, finalizing them.
    finalizeBehindFromCallback = { { "behindInProgress", b, a, "finalize" }, { "adopter", a, b, "progress" } },
    finalizeBehindAttached = { { "behindInProgress", b, a, "finalize" }, { "adopter", a, b, "attached" } },
    -- A callback on A finalizes the last statements of closed objects of B, while a callback on B reads A.
    lastOfClosed = { { "lastOfClosedInProgress", a, b }, { "progress", b, a } },
    -- A callback on B vacuums into new files, or attaches them by a bound name, while the other processor opens B.
    vacuumInto = { { "opensInProgress", b, a, "vacuum" }, { "opener", a, b } },
    attachBound = { { "opensInProgress", b, a, "attach" }, { "opener", a, b } },
}

for _, path in ipairs { a, b } do
    local db = makeDatabase(path)
    db:exec("CREATE TABLE p(a)")
    db:close()
end

local function rowsOf(path)
    local db = makeDatabase(path)
    local rows = Sql.rows(db, "SELECT a, count(*) FROM p GROUP BY a ORDER BY a")
    db:close()
    local counts = {}
    for _, row in ipairs(rows) do counts[row[1]] = row[2] end
    return counts
end

-- Only numbers, texts and tables of them.
local function show(value)
    if type(value) ~= "table" then return type(value) == "string" and ("%q"):format(value) or tostring(value) end
    local fields = {}
    for key, item in pairs(value) do fields[#fields + 1] = ("[%s] = %s"):format(show(key), show(item)) end
    table.sort(fields)
    return "{ " .. table.concat(fields, ", ") .. " }"
end

local workers, reports, pending = {}, {}, {}
local function send(side, ...)
    pending[require("QFMessagingRequest").create(workers[side], ...):getRawRequestRef()] = side
end
local function getReady(side, ...)
    local work = crossings[crossing][side]
    send(side, "ready", work[2], work[3], rounds, work[1], work[4], ...)
end
require("QFCurrentThread").registerResponseDispatchHandler(function(request, status, selector, ...)
    if not status then return end
    local side = pending[request]
    if selector == "ready" then
        reports[side] = false
        if side == 1 then return getReady(2, ...) end
        for each = 1, 2 do send(each, "run") end
        return
    end
    reports[side] = selector == "run" and ... or { failures = { tostring(...) } }
    if not reports[3 - side] then return end
    print("return " .. show { sides = reports, a = rowsOf(a), b = rowsOf(b) })
    host.exit(0)
end)
for side = 1, 2 do
    workers[side] = require("QFMessagingProcessor").createForId("EndsWorker.lua :: " .. side)
end
getReady(1)
host.stayAlive()
