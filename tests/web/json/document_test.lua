local Check = require "Check"
local json = require "rapidjson"
local Tests = {}

local kMark = "\239\187\191"

local function nestedText(depth)
    return ("["):rep(depth) .. ("]"):rep(depth)
end

function Tests.testIsMadeOfNothingATextOrATable()
    Check.equal(json.Document():stringify(), "null")
    Check.equal(json.Document("not json"):stringify(), "null")
    Check.equal(json.Document(kMark .. '{"b":1.0,"a":18446744073709551615}'):stringify(),
        '{"b":1.0,"a":18446744073709551615}')
    Check.equal(json.Document({ {}, json.array(), 2, 0.5, json.null, { [0] = 1, a = "\0" } }):stringify(),
        '[{},[],2,0.5,null,{"a":"\\u0000"}]')
    Check.raises("none, string or table expected", json.Document, nil)
    Check.raises("value type function is not a valid json value", json.Document, { { ("x"):rep(100) }, print })
end

function Tests.testAFailedParseKeepsTheValue(t)
    local folder, document = Check.tempFolder(t), json.Document()
    Check.equal(document:parse(kMark .. "[1]\0x"), true)
    Check.equal({ document:parse("[") }, { nil, "Invalid value. (at Offset 1)" })
    Check.equal({ document:parse("[2] x") },
        { nil, "The document root must not be followed by other values. (at Offset 4)" })
    Check.equal({ document:parseFile(folder .. "/none") }, { nil, "The document is empty. (at Offset 0)" })
    Check.equal({ document:parseFile(Check.writeFile(folder .. "/a", kMark .. "2")) },
        { nil, "Invalid value. (at Offset 0)" })
    Check.equal(document:get(""), { 1 })

    Check.writeFile(folder .. "/a", "[\r\n3]")
    Check.equal(document:parseFile(folder .. "\\a"), true)
    Check.equal(document:get(""), { 3 })
end

function Tests.testGetsByPointer()
    local document = json.Document('{"a":[1,2],"b/~":null,"c d":[]}')
    for pointer, expected in pairs {
        ["/a/1"] = 2, ["#/a/0"] = 1, ["/b~1~0"] = json.null, ["#/c%20d"] = {},
        ["/a/2"] = "none", ["/a/-"] = "none", ["a"] = "none", ["/~2"] = "none", ["#/%F"] = "none",
    } do
        Check.equal(document:get(pointer, "none"), expected, pointer)
    end
    Check.equal(Check.pack(document:get("/x")), { n = 1 })
    Check.equal(json.encode(document:get("/c d")), "[]")
end

function Tests.testSetsAndMakesTheWay()
    for pointer, expected in pairs {
        [""] = "true",
        ["/a/0"] = '{"a":[true],"b":2}',
        ["/a/-"] = '{"a":[1,true],"b":2}',
        ["/a/2/x"] = '{"a":[1,null,{"x":true}],"b":2}',
        ["/a/x"] = '{"a":{"x":true},"b":2}',
        ["/b/1"] = '{"a":[1],"b":[null,true]}',
        ["#/0/-"] = '{"a":[1],"b":2,"0":{"-":true}}',
    } do
        local document = json.Document('{"a":[1],"b":2}')
        document:set(pointer, true)
        Check.equal(document:stringify(), expected, pointer)
    end
end

function Tests.testAFailedSetChangesNothing()
    local document = json.Document('{"a":[1],"b":2}')
    for pointer, message in pairs {
        ["a"] = "invalid JSON pointer",
        ["/~"] = "invalid JSON pointer",
        ["/a/4000000000"] = "Out of memory",
        ["/b/4000000000"] = "Out of memory",
        ["/a/x/4000000000"] = "Out of memory",
        [("/x"):rep(1025)] = "nested too depth",
    } do
        Check.raises(message, document.set, document, pointer, 1)
    end
    Check.raises("value type no value is not", document.set, document, "/a")
    Check.equal(document:stringify(), '{"a":[1],"b":2}')
end

function Tests.testAPointerKeepsEveryByte()
    local document = json.Document('{"n":1,"a":[5]}')
    document:set("/n\0m", 2)
    document:set("/a/0\0", 3)
    Check.equal(document:stringify(), '{"n":1,"a":{"0\\u0000":3},"n\\u0000m":2}')
    Check.equal(document:get("/n\0m"), 2)
    Check.equal(document:get("/n\0"), nil)
    Check.equal(document:get("/a/0\0/x", "none"), "none")
    Check.raises("invalid JSON pointer", document.set, document, "#/n\0m", 4)
    Check.equal(document:get("#/n%00m"), 2)
end

function Tests.testNestsNoDeeperThan1024()
    local document = json.Document()
    Check.equal({ document:parse(nestedText(1025)) },
        { nil, "Terminate parsing due to Handler error. (at Offset 1025)" })
    Check.equal(document:parse(nestedText(1024)), true)
    local deepest = document:get("")
    Check.equal(json.Document(deepest):stringify(), nestedText(1024))
    Check.raises("nested too depth", json.Document, { deepest })
    Check.raises("nested too depth", document.set, document, "/0", deepest)
    document:set("/0", deepest[1])
    document:set(("/0"):rep(1024), 1)
    Check.raises("nested too depth", document.set, document, ("/0"):rep(1024), {})
end

function Tests.testWritesAllOrNothing(t)
    local folder, document = Check.tempFolder(t), json.Document("[1]")
    local path = folder .. "/a.json"
    document:save(path, { pretty = true })
    Check.equal(document:stringify { pretty = true }, "[\n    1\n]")
    Check.raises("table expected", document.stringify, document, nil)
    Check.raises("table expected", document.save, document, path, nil)
    Check.raises("error while open file: " .. folder, document.save, document, folder)

    Check.equal(Check.readFile(path), "[\n    1\n]")
end

function Tests.testRefusesNumbersThatNoTextCanHold()
    local document = json.Document("[1]")
    for _, number in ipairs { 0 / 0, math.huge, -math.huge } do
        Check.raises("error while encode double value.", document.set, document, "/-", number)
        Check.raises("error while encode double value.", document.set, document, "/x/0", { 1, { y = number } })
        Check.raises("error while encode double value.", json.Document, { x = number })
    end
    Check.equal(document:stringify(), "[1]")
    Check.equal(json.SchemaValidator(json.SchemaDocument { maximum = math.huge }):validate(json.Document "1e300"),
        true)
end

function Tests.testCloses()
    local document = json.Document()
    Check.contains(tostring(document), "rapidjson.Document (0x")
    Check.raises("rapidjson.Document expected", document.__tostring, json.SchemaDocument())
    document:__gc()
    document:__gc()
    Check.equal(tostring(document), "rapidjson.Document (closed)")
    for _, method in ipairs { "parse", "parseFile", "get", "set", "stringify", "save" } do
        Check.raises("rapidjson.Document already closed", document[method], document, "")
    end
end

function Tests.testSurvivesLuaCodeThatRunsInsideAMethod()
    local document = json.Document()
    local closer = setmetatable({}, setmetatable({}, { __index = function() document:__gc() end }))
    Check.raises("already closed", document.set, document, "/a", closer)

    local records = {}
    for i = 1, 20000 do records[i] = { i } end
    document = json.Document(records)
    local text = document:stringify()
    records = nil
    collectgarbage()
    getmetatable(newproxy(true)).__gc = function() document:set("", "changed") end
    local value = document:get("")
    Check.equal(document:get(""), "changed")
    Check.equal(json.encode(value), text)
end

return Tests
