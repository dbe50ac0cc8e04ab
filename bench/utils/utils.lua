-- The priority queue and tableToString beside plain Lua versions, their growth, and what an argument check allocates.

local Bench = require "Bench"
local check = require("QFArgumentsImp").check
local makePriorityQueue = require("QFQueueingImp").makePriorityQueue
local tableToString = require("QFTableArchivingImp").tableToString

local function makePlainQueue()
    local priorities, items, count = {}, {}, 0
    local function push(priority, item)
        count = count + 1
        local hole = count
        while hole > 1 do
            local parent = (hole - hole % 2) / 2
            if priorities[parent] >= priority then break end
            priorities[hole], items[hole], hole = priorities[parent], items[parent], parent
        end
        priorities[hole], items[hole] = priority, item
    end
    local function pop()
        local topPriority, top, priority, item = priorities[1], items[1], priorities[count], items[count]
        local hole, child = 1, 2
        while child < count do
            if child + 1 < count and priorities[child + 1] > priorities[child] then child = child + 1 end
            if priority >= priorities[child] then break end
            priorities[hole], items[hole], hole, child = priorities[child], items[child], child, 2 * child
        end
        priorities[hole], items[hole] = priority, item
        priorities[count], items[count], count = nil, nil, count - 1
        return topPriority, top
    end
    return push, pop
end

-- Enough for the table below: names as keys, numbers and strings as values.
local function plainTableToString(fields)
    local keys, lines = {}, {}
    for key in pairs(fields) do keys[#keys + 1] = key end
    table.sort(keys)
    for i, key in ipairs(keys) do
        local value = fields[key]
        lines[i] = (type(value) == "string" and "\t%s = %q,\n" or "\t%s = %.14g,\n"):format(key, value)
    end
    return "{\n" .. table.concat(lines) .. "}"
end

local function queueing(make, count)
    return function()
        local push, pop = make()
        for i = 1, count do push(i * 7919 % 1000003, i) end
        for _ = 1, count do pop() end
    end
end

local function archiving(write, count)
    local fields = {}
    for i = 1, count do fields["photo" .. i] = i % 2 == 0 and i / 8 or "a caption" end
    return function() write(fields) end
end

local function compare(name, work, native, plain)
    local function seconds(subject, count) return Bench.bestSeconds(work(subject, count), 3) end
    local million = seconds(native, 1e6)
    Bench.atLeast(name .. ", 1,000 entries: speed against plain Lua", seconds(plain, 1e3) / seconds(native, 1e3), 1)
    Bench.atLeast(name .. ", a million entries: speed against plain Lua", seconds(plain, 1e6) / million, 1)
    -- n log n alone gives 12; the rest allows for outgrowing the caches.
    Bench.atMost(name .. ": time for a million against 100,000 (quadratic is 100)", million / seconds(native, 1e5), 25)
end

compare("priority queue", queueing, makePriorityQueue, makePlainQueue)
compare("tableToString", archiving, tableToString, plainTableToString)

local function checked(a, b, c) check("number", "?string", "callable|+string") end
collectgarbage("stop")
checked(1, nil, "x")
local before = collectgarbage("count")
for _ = 1, 1e5 do checked(1, nil, "x") end
Bench.atMost("bytes allocated by 100,000 passing checks", (collectgarbage("count") - before) * 1024, 0)
