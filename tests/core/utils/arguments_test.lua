local Check = require "Check"
local Arguments = require "QFArgumentsImp"
local Tests = {}

local function checked(value, spec)
    Arguments.check(spec)
end

function Tests.testMatching()
    Arguments.registerChecker("even", function(v) return v % 2 == 0 end)
    Arguments.registerChecker("colour", { red = true })
    Arguments.registerChecker("?colour", { blue = true })
    for spec, case in pairs { -- a value that matches, and one that does not
        [" number | string "] = { "1", true },
        ["?string"] = { nil, 1 },
        ["+string"] = { "x", "" },
        ["!nil"] = { false, nil },
        ["call"] = { setmetatable({}, { __call = print }), {} },
        ["callable|+string"] = { "x", 1 },
        ["Foo"] = { setmetatable({}, { __type = "Foo" }), setmetatable({}, { __type = "Bar" }) },
        ["nil|Foo"] = { setmetatable({}, { __metatable = { __type = "Foo" } }), {} },
        ["?colour|even"] = { 2, {} },
        ["colour"] = { "red", "blue" },
        ["?colour"] = { "blue", "red" },
        [{ x = "number", y = "?even" }] = { { x = 1 }, { x = 1, y = 1 } },
    } do
        checked(case[1], spec)
        Check.raises("expected", checked, case[2], spec)
    end
    Check.raises("checker already exists for even", Arguments.registerChecker, "even", {})
    Check.raises("function or table expected", Arguments.registerChecker, "odd", 1)
    Arguments.unregisterChecker("even")
    Check.raises("(even expected, got number)", checked, 2, "even")
end

function Tests.testMessagesBlameTheCaller()
    local run = loadstring("local check, arguments = ...\nlocal function f(a, b) check(unpack(arguments)) end\nf({ x = 1 }, 2)", "=caller")
    for message, arguments in pairs {
        ["bad argument #2 (b) to f (?string expected, got number)"] = { "_", "?string" },
        ["bad argument #4 ((no active variable)) to f (nil expected, got nothing)"] = { 1, "_", "_", "?x", "nil" },
        ["Bad table value for parameter #1 (a) to f for key 'x'. string expected. Got number."] = { { x = "string" } },
        ["Bad table check key for parameter #1 (a) to f. String expected. Got number."] = { { "string" } },
        ["Bad table check type for parameter #1 (a) to f for key 'x'. String expected. Got table."] = { { x = {} } },
    } do
        Check.equal({ pcall(run, Arguments.check, arguments) }, { false, "caller:3: " .. message })
    end
    Check.equal({ pcall(run, Arguments.checkTable, { { x = "string" }, {} }) },
        { false, "caller:3: Bad table value in f for key 'x'. string expected. Got nil." })
    Check.raises("(value) to ? (", checked, 1, "nil")
    Check.raises("must be called from within a Lua function", Arguments.check, 1e9, "nil")
    Check.raises("Error reporting argument checking error", Arguments.checkTable, 1e99, { x = "string" }, {})
    Check.equal(Arguments.checkTable({ x = "number" }, { x = 1 }, "more"), { x = 1 })
end

function Tests.testAPassingCheckAllocatesNothing()
    Arguments.registerChecker("small", { true })
    local object, fields = setmetatable({}, { __metatable = { __type = "Foo" } }), { x = "?string" }
    local function f(a, b, c) Arguments.check("Unheard|small", "Foo", fields) end
    collectgarbage()
    collectgarbage("stop")
    Check.equal(object, object) -- regrows the call stack, which the collection shrank
    local before = collectgarbage("count")
    f(1, object, object)
    local allocated = collectgarbage("count") - before
    collectgarbage("restart")
    Check.equal(allocated, 0)
end

return Tests
