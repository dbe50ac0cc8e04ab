local Check = require "Check"
local json = require "rapidjson"
local Tests = {}

local function nested(depth, key)
    local value = {}
    for _ = 2, depth do value = { [key or 1] = value } end
    return value
end

function Tests.testDecodes()
    for text, expected in pairs {
        [' {"a":[1,-2.5e1,true,false,null],"b":{}} '] = { a = { 1, -25, true, false, json.null }, b = {} },
        ['{"a":1,"a":2}'] = { a = 2 },
        ['[[1,2,3],[],{"a":1},[4]]'] = { { 1, 2, 3 }, {}, { a = 1 }, { 4 } },
        ["[4294967295,-9223372036854775808,18446744073709551615,9007199254740993]"] =
            { 2 ^ 32 - 1, -2 ^ 63, 2 ^ 64, 2 ^ 53 },
        ['"a\\u0000\\ud83d\\ude00"'] = "a\0\240\159\152\128",
        ['"\255\195"'] = "\255\195",
        ["1\0garbage"] = 1,
        ["0." .. ("0"):rep(900) .. "1"] = 0,
        [12] = 12,
    } do
        Check.equal(Check.pack(json.decode(text)), { n = 1, expected }, text)
    end
    Check.equal(json.null(), json.null)
    Check.equal({ json._NAME, json._VERSION }, { "rapidjson", "scm" })
end

function Tests.testReportsBadTextsByResult()
    for text, message in pairs {
        [""] = "The document is empty. (0)",
        ["   "] = "The document is empty. (3)",
        ["]"] = "Invalid value. (0)",
        ["[1,2] 3"] = "The document root must not be followed by other values. (6)",
        ['{"a":[1,]}'] = "Invalid value. (8)",
        ["\239\187\1911"] = "Invalid value. (0)",
        ["1e400"] = "Number too big to be stored in double. (0)",
        ["0.00000000000001e-2147483639"] = "Number too big to be stored in double. (28)",
    } do
        Check.equal(Check.pack(json.decode(text)), { n = 2, nil, message }, text)
    end
    for _, opening in ipairs { "[", '{"a":' } do
        Check.contains(select(2, json.decode(opening:rep(1e6))), "Terminate parsing due to Handler error. (")
    end
    Check.raises("string expected", json.decode, {})
end

function Tests.testEncodes()
    for _, case in ipairs {
        { "null", nil },
        { "[null,true,1.5,1,0]", { json.null, true, 1.5, 1.0, -1 / math.huge } },
        { "[9223372036854776000.0,-9223372036854775808]", { 2 ^ 63, -2 ^ 63 } },
        { '"a\\u0000\\n\\"\255"', 'a\0\n"\255' },
        { "{}", {} },
        { '[[],{"a":1},{}]', { {}, { a = 1 }, json.object() }, { empty_table_as_array = 1 } },
        { "[]", json.array() },
        { "[1,2]", { 1, 2, x = 3 } },
        { "[1,null,3]", { 1, nil, 3 } },
        { '{"y":2}', { [1.5] = 1, y = 2 } },
        { "{}", json.object { 1, 2 } },
        { "{}", setmetatable({ 1 }, { __jsontype = "arrays" }) },
        { "[1]", setmetatable({ 1 }, { __jsontype = true }) },
        { '{"B":3,"a":2,"b":1,"\200":4}', { b = 1, a = 2, B = 3, ["\200"] = 4, [true] = 5 }, { sort_keys = true } },
        { '{\n    "a": [\n        1,\n        {}\n    ]\n}', { a = { 1, {} } }, { pretty = true } },
    } do
        Check.equal(json.encode(case[2], case[3]), case[1])
    end
end

function Tests.testRefusesWhatJsonCannotHold()
    Check.raises("value type : no value", json.encode)
    Check.raises("value type : function", json.encode, { a = { print } })
    Check.raises("error while encode double value.", json.encode, 0 / 0)
    Check.raises("error while encode double value.", json.encode, { math.huge }, { pretty = true })
    Check.raises("table expected", json.encode, 1, true)
end

function Tests.testLimitsTheDepth()
    json.encode(nested(128))
    Check.raises("nested too depth", json.encode, nested(129))
    json.encode(nested(200, "a"), { max_depth = "200" })
    Check.raises("nested too depth", json.encode, {}, { max_depth = 0 })

    local array, object = {}, {}
    array[1], object.a = array, object
    Check.raises("stack overflow", json.encode, array, { max_depth = math.huge })
    Check.raises("stack overflow", json.encode, object, { max_depth = math.huge, sort_keys = true })
end

function Tests.testMarksOneTableAtATime()
    local decoded = json.decode("[[],[],{},{}]")
    Check.equal(json.object(decoded[1]) == decoded[1], true)
    json.array(decoded[3])
    Check.equal(json.encode(decoded), "[{},[],[],{}]")

    local shared = {}
    json.array(setmetatable({}, shared))
    Check.equal(json.encode(setmetatable({}, shared)), "[]")
    Check.raises("optional table excepted", json.array, "")
end

function Tests.testDumpsAndLoads(t)
    local folder = Check.tempFolder(t)
    Check.equal(Check.pack(json.dump(5, folder .. "\\a.json", { pretty = true })), { n = 0 })
    Check.equal(Check.readFile(folder .. "/a.json"), "5")
    Check.equal(json.load(folder .. "\\a.json"), 5)

    local invalid = Check.writeFile(folder .. "/invalid.json", '["\255"]')
    Check.equal(Check.pack(json.load(invalid)), { n = 2, nil, "Invalid encoding in string. (3)" })
    Check.raises("error while open file: " .. folder .. "/none", json.load, folder .. "/none")
    Check.raises("error while open file: " .. folder, json.load, folder)
    Check.raises("error while open file: " .. folder, json.dump, 1, folder)
end

return Tests
