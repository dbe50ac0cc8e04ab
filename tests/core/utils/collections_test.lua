local Check = require "Check"
local Queueing = require "QFQueueingImp"
local Tests = {}

local pack = Check.pack

function Tests.testStackAndQueue()
    for maker, expected in pairs { makeStack = "cccba", makeQueue = "acabc" } do
        local push, pop, isEmpty, peek, peekBack = Queueing[maker]()
        for _ = 1, 2 do
            push("a") push(nil) push("b") push("c")
            Check.equal(peek() .. peekBack() .. pop() .. pop() .. pop(), expected)
            Check.equal({ isEmpty(), pack(pop()).n, pack(peek()).n, pack(peekBack()).n }, { true, 0, 0, 0 })
        end
        Check.raises("Wrong number of parameters. Expected 1, got 0.", push)
    end
end

function Tests.testPriorityQueue()
    math.randomseed(4)
    local push, pop, isEmpty, peek = Queueing.makePriorityQueue()
    local waiting = {}
    for step = 1, 3000 do
        if step <= 1500 and math.random(3) > 1 then
            local priority = math.random(50)
            waiting[step] = priority
            push(priority, step)
        elseif not isEmpty() then
            local _, top = peek()
            local priority, item = pop()
            Check.equal({ item, priority }, { top, waiting[item] })
            waiting[item] = nil
            for _, other in pairs(waiting) do assert(other <= priority) end
        end
    end
    assert(next(waiting) == nil)
    push(10, false) push("70", "x") push({}, nil)
    collectgarbage()
    Check.equal({ pack(pop()), pack(pop()), pack(pop()) }, { pack("70", "x"), pack(10, false), pack() })
    Check.raises("Cannot use NaN as a priority.", push, 0 / 0, 1)
end

function Tests.testDerefOpt()
    local derefOpt = require("KSTableUtilsImp").derefOpt
    local t = setmetatable({ s = "text" }, { __index = { a = { b = false } } })
    Check.equal(pack(derefOpt(t, "a", "b"), derefOpt(t, "s", "len"), derefOpt(t, nil), derefOpt(5), derefOpt()),
        pack(false, nil, nil, 5, nil))
end

function Tests.testOverwriteAt()
    local overwriteAt, array = require("KSArrayUtils").overwriteAt, { 1, 2, 3 }
    Check.equal({ overwriteAt(array, 2, "x", nil), array }, { 2, { 1, "x" } })
    Check.raises("Expected index to be >= 1.", overwriteAt, array, 0)
    Check.raises("out of range", overwriteAt, array, 2 ^ 31 - 1, "x", "y")
    Check.raises("out of range", overwriteAt, array, 2 ^ 32 + 1, "x")
end

function Tests.testVarArgs()
    local VarArgs = require "QFVarArgs"
    local function twice(v) return v, v end
    local function isEven(v) return v % 2 == 0 end
    Check.equal({ pack(VarArgs.map(twice, 1, nil, 3)), pack(VarArgs.map(twice)) }, { pack(1, nil, 3, 3), pack() })
    Check.equal(pack(VarArgs.map(twice, ("x"):rep(7000):byte(1, -1))).n, 7001)
    Check.equal(VarArgs.foldl(function(text, v) return text .. v end, "a", "b", "c"), "abc")
    Check.raises("Expected base accumulator value for QFVarArgs.accum", VarArgs.foldl, twice)
    Check.equal({ pack(VarArgs.findFirst(isEven, 1, 4, 6)), pack(VarArgs.findFirst(isEven, 1)) }, { pack(4), pack() })
end

function Tests.testIds()
    local Ids = require "KSIdGeneratorImp"
    Check.equal({ Ids.localCounter(), Ids.localCounter() }, { 1, 2 })
    local shape = "^xxxxxxxx%-xxxx%-4xxx%-[89AB]xxx%-xxxxxxxxxxxx$"
    assert(Ids.uuid():match((shape:gsub("x", "[0-9A-F]"))) and Ids.uuid() ~= Ids.uuid())
    assert(Ids.uuidInLowercaseHex():match("^" .. ("[0-9a-f]"):rep(32) .. "$"))
end

function Tests.testRatios()
    local Ratio = require "QFRatioImp"
    for _, case in ipairs {
        { { 3, 2 }, "reduce", { 6.9, 4 } },
        { { -3, 2 }, "reduce", { 6, -4 } },
        { { 0, 1 }, "reduce", { 0, 5 } },
        { { 1, 0 }, "reduce", { 5, 0 } },
        { { -2 ^ 63, 1 }, "reduce", { -2 ^ 63, 1 } },
        { { -1, 6 }, "add", { -1, 2 }, { 1, 3 } },
        { { 2 ^ 62, 1 }, "add", { 2 ^ 62, 2 }, { 2 ^ 62, 2 } },
        { { -1, 1 }, "multiply", { -2 ^ 40, 3 ^ 25 }, { 3 ^ 25, 2 ^ 40 } },
        { "Ratio out of range", "multiply", { 2 ^ 62, 1 }, { 2, 1 } },
        { "Ratio out of range", "add", { 1, 2 ^ 63 }, { 1, 3 } },
        { "Ratio out of range", "add", { 1, 0 }, { 1, 2 } },
        { "Ratio out of range", "reduce", { 0, 0 } },
        { "Ratio out of range", "reduce", { 1, 0 / 0 } },
        { "Expected array of numbers", "reduce", { 1 } },
        { "Expected array", "reduce", "1/2" },
    } do
        Check.equal(select(2, pcall(Ratio[case[2]], unpack(case, 3))), case[1], case[2])
    end
end

function Tests.testUserdataProxies()
    local makeFactory = require("KSUserdataProxy").makeFactory
    local wrap, unwrap, check, opt, metatable = makeFactory("Thing")
    local fields = { x = 1 }
    local proxy, wrapped = wrap(fields)
    assert(wrapped == fields and getmetatable(proxy) == metatable)
    Check.equal({ pack(unwrap(proxy)), pack(opt(proxy, 7)) }, { pack(proxy, fields), pack(proxy, fields) })
    Check.equal({ pack(check(wrap())).n, pack(opt()), pack(opt(nil, 7, 8)) }, { 1, pack(), pack(nil, 7) })
    local stranger = makeFactory()({})
    Check.equal(pack(unwrap(stranger)), pack(nil))
    Check.raises("Thing expected, got userdata", check, stranger)
end

return Tests
