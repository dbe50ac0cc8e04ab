local Check = require "Check"
local tableToString = require("QFTableArchivingImp").tableToString
local Tests = {}

local function oneLine(...)
    return (tableToString(...):gsub("\n\t*", " "))
end

local function nested(levels)
    return levels == 0 and {} or { nested(levels - 1) }
end

function Tests.testTexts()
    Check.equal(tableToString { a = {}, b = { 1 } }, "{\n\ta = {\n\t},\n\tb = {\n\t\t1,\n\t},\n}")
    Check.equal(tableToString { '"\\\n\r\0\t\255' }, '{\n\t"\\"\\\\\\\n\\r\\000\t\255",\n}')
    for text, value in pairs {
        ["{ [false] = 1, [true] = 2, [0] = 3, 4, [1.5] = 5, 6, [4] = 7, }"] =
            { 4, 6, [0] = 3, [1.5] = 5, [4] = 7, [true] = 2, [false] = 1 },
        ['{ [""] = 1, ["1a"] = 2, _a1 = 3, ["arg"] = 4, ["end"] = 5, ["self"] = 6, }'] =
            { [""] = 1, ["1a"] = 2, _a1 = 3, arg = 4, ["end"] = 5, self = 6 },
        ['{ a = 1, ["a\\000a"] = 2, ["a\\000b"] = 3, }'] = { ["a\0b"] = 3, ["a\0a"] = 2, a = 1 },
        ["{ 0.1, 1e+100, 9.007199254741e+15, 0 / 0, 1 / 0, -1 / 0, -0, }"] =
            { 0.1, 1e100, 2 ^ 53, 0 / 0, math.huge, -math.huge, -1 / math.huge },
    } do
        Check.equal(oneLine(value), text)
    end
end

function Tests.testOptions()
    Check.equal(oneLine({ print, io.stdout, coroutine.create(oneLine) }, true), "{ (function), (userdata), (thread), }")
    Check.equal(tableToString({ id = "S", S = "Point", t = { x = 1 } }, "S"), "Point{\n\tx = 1,\n}\n")
    Check.equal(oneLine({ id = "S", S = "Point" }, "S"), '{ S = "Point", id = "S", } ')
end

function Tests.testOnlyNamesBecomeCalls()
    for _, name in ipairs { "Photo", "Library.Photo", "_a1._" } do
        Check.equal(oneLine({ id = "Obj", Obj = name, t = { x = 1 } }, "Obj"), name .. "{ x = 1, } ")
    end
    for _, name in ipairs {
        "os.execute('rm -rf ~') or f", "a b", "f(1)", "", "end", "Library.end", "self", "1a", "a.", ".a", "a..b", 5,
    } do
        local marked = { id = "Obj", Obj = name, t = { x = 1 } }
        Check.equal(oneLine(marked, "Obj"), oneLine(marked) .. " ", name)
    end
end

function Tests.testErrors()
    tableToString(nested(16))
    tableToString(nested(15), "S")
    Check.raises("tableToString: table too deep", tableToString, nested(17))
    Check.raises("tableToString: table too deep", tableToString, nested(16), "S")
    Check.raises("tableToString: invalid value type", tableToString, { print })
    Check.raises("illegal key type: 5", tableToString, { [{}] = 1 }, true)
    Check.raises("table expected", tableToString, "x")
end

function Tests.testRandomTablesLoadBack()
    math.randomseed(4)
    local function scalar()
        local kind, bytes = math.random(4), {}
        if kind == 1 then return math.random(2) == 1 end
        if kind == 2 then return math.random(-2, 6) end
        if kind == 3 then return tonumber(("%.14g"):format((math.random() - 0.5) * 10 ^ math.random(-30, 30))) end
        for i = 1, math.random(0, 5) do bytes[i] = math.random(0, 255) end
        return string.char(unpack(bytes))
    end
    local function tree(depth)
        local node = {}
        for _ = 1, math.random(0, 10) do node[scalar()] = depth > 0 and math.random(3) == 1 and tree(depth - 1) or scalar() end
        return node
    end
    for _ = 1, 300 do
        local value = tree(4)
        Check.equal(assert(loadstring("return " .. tableToString(value)))(), value)
    end
end

return Tests
