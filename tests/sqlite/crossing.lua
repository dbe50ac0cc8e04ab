-- qfhost crossing.lua A B CROSSING ROUNDS: two processors work on the files A and B, each with objects of its own, as
-- CROSSING says. Prints, as a Lua chunk, each processor's report (see CrossWorker.lua) and the rows of each file.

local host = require "HxHost"
local Sql = require "Sql"
local makeDatabase = require("QFSQLiteDatabaseImp").makeDatabase
local a, b, crossing, rounds = unpack(host.args)
rounds = tonumber(rounds)

-- The sides of the two processors: each a side of CrossWorker.lua and its files.
local crossings = {
    -- Each callback, after every step, reads the other's file.
    progress = { { "progress", a, b }, { "progress", b, a } },
    -- Each commit hook writes a row into the other's file.
    commit = { { "commit", a, b }, { "commit", b, a } },
    -- A callback on B reads A, while the other processor reads A with B attached.
    attached = { { "progress", b, a }, { "reader", a, b } },
    -- The same, but the other processor attaches B, reads both files and detaches B in each `exec`.
    attachedInExec = { { "progress", b, a }, { "execReader", a, b } },
    -- A callback on A attaches B to an object in memory to read it, while a callback on B reads A.
    attachInCallback = { { "attachInProgress", a, b }, { "progress", b, a } },
    -- A callback on B opens A, while the other processor opens B: SQLite opens one file at a time.
    openings = { { "openInProgress", b, a }, { "opener", a, b } },
    -- A callback on A reads B, while the other processor reads B alone.
    oneWay = { { "progress", a, b }, { "reader", b } },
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

-- Both workers have opened their objects before either starts, so that their work overlaps.
local workers, reports, pending = {}, {}, {}
local function send(side, ...)
    pending[require("QFMessagingRequest").create(workers[side], ...):getRawRequestRef()] = side
end
require("QFCurrentThread").registerResponseDispatchHandler(function(request, status, selector, report)
    if not status then return end
    local side = pending[request]
    if selector == "ready" then
        reports[side] = false
        if reports[3 - side] == nil then return end
        for each = 1, 2 do send(each, "run") end
        return
    end
    reports[side] = selector == "run" and report or { failures = { tostring(report) } }
    if not reports[3 - side] then return end
    print("return " .. show { sides = reports, a = rowsOf(a), b = rowsOf(b) })
    host.exit(0)
end)
for side = 1, 2 do
    workers[side] = require("QFMessagingProcessor").createForId("CrossWorker.lua :: " .. side)
    local work = crossings[crossing][side]
    send(side, "ready", work[1], work[2], work[3], rounds)
end
host.stayAlive()
