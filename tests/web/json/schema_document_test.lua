local Check = require "Check"
local json = require "rapidjson"
local Tests = {}

local function verdict(schema, text)
    local document = json.Document()
    assert(document:parse(text))
    local valid, message = json.SchemaValidator(json.SchemaDocument(schema)):validate(document)
    return valid or message
end

local function failure(keyword, pointer)
    return ('invalid "%s" in docuement at pointer "%s"'):format(keyword, pointer)
end

local function checkVerdicts(cases)
    for _, case in ipairs(cases) do Check.equal(verdict(case[1], case[2]), case[3], case[1] .. " on " .. case[2]) end
end

function Tests.testCompilesEachKindOfSource()
    for _, source in ipairs { '{"type":"object"}', { type = "object" }, json.Document('{"type":"object"}') } do
        local validator = json.SchemaValidator(json.SchemaDocument(source))
        Check.equal({ validator:validate(json.Document("1")) }, { false, failure("type", "") })
        Check.equal(Check.pack(validator:validate(json.Document("{}"))), { n = 1, true })
    end
    Check.equal(json.SchemaValidator(json.SchemaDocument()):validate(json.Document("1")), true)
    Check.raises("Invalid value. (at Offset 1)", json.SchemaDocument, "not json")
    Check.raises("none, string, table or rapidjson.Document expected", json.SchemaDocument, nil)
    Check.raises("none, string, table or rapidjson.Document expected", json.SchemaDocument, json.SchemaDocument())
end

function Tests.testAValidatorOutlivesItsSchemaObject()
    local schema, document = json.SchemaDocument('{"minimum":2}'), json.Document("1")
    local validator = json.SchemaValidator(schema)
    schema:__gc()
    Check.equal({ validator:validate(document) }, { false, failure("minimum", "") })

    Check.raises("rapidjson.SchemaDocument already closed", json.SchemaValidator, schema)
    document:__gc()
    Check.raises("rapidjson.Document already closed", validator.validate, validator, document)
    Check.raises("rapidjson.Document already closed", json.SchemaDocument, document)
    validator:__gc()
    Check.raises("rapidjson.SchemaValidator already closed", validator.validate, validator, json.Document())
end

function Tests.testMembersThatOnlyAPatternCovers()
    local start = '{"properties":{"n":{"type":"null"}},"patternProperties":{"^v":{"type":"integer"}},'
    local closed, open = start .. '"additionalProperties":false}', start .. '"additionalProperties":{"type":"string"}}'
    checkVerdicts {
        { closed, '{"v1":1,"n":null,"v2":2}', true },
        { closed, '{"v1":"x"}', failure("patternProperties", "/v1") },
        { closed, '{"v1":1,"a/b":1}', failure("additionalProperties", "/a~1b") },
        { open, '{"v1":1,"x":"x"}', true },
        { open, '{"v1":"x"}', failure("patternProperties", "/v1") },
    }
end

function Tests.testFindsEachNameAndEachRepeatAmongMany()
    local names, numbers = {}, {}
    for i = 1, 23 do names[i], numbers[i] = "n" .. i * 7 % 23, i end
    for i, name in ipairs(names) do
        local schema = { required = names, properties = { [name] = { type = "null" } }, dependencies = { a = { "z" } } }
        local object = {}
        for _, other in ipairs(names) do object[other] = other ~= name and 1 or nil end
        Check.equal(verdict(schema, json.encode(object)), failure("required", ""))
        object[name] = 1
        Check.equal(verdict(schema, json.encode(object)), failure("type", "/" .. name))
        object[name], object.a = json.null, 1
        Check.equal(verdict(schema, json.encode(object)), failure("dependencies", ""))
        object.z = 1
        Check.equal(verdict(schema, json.encode(object)), true)

        numbers[24] = i
        Check.equal(verdict({ uniqueItems = true }, json.encode(numbers)), failure("uniqueItems", "/23"))
    end
end

function Tests.testOddSchemasThatStillHaveAMeaning()
    checkVerdicts {
        { '{"properties":{"a":{"items":{"$ref":"#"}}},"type":"object"}', '{"a":[{},{"a":[1]}]}',
            failure("type", "/a/1/a/0") },
        { '{"$ref":"#/definitions/0","definitions":{"0":{"type":"null"}}}', "1", failure("type", "") },
        { '{"allOf":[{"$ref":"#/nowhere"}],"items":[{"$ref":"#/nowhere"}]}', "[1]", true },
        { '{"enum":[{"$ref":"#/enum/0"},{"pattern":"("},1e300]}', '{"pattern":"("}', true },
        { '{"properties":{"dependencies":{"enum":[1]}}}', '{"dependencies":2}', failure("enum", "/dependencies") },
        { '{"dependencies":{"a":{},"a":{"required":["b"]}}}', '{"a":1}', failure("dependencies", "") },
        { '{"multipleOf":2}', "-9223372036854775808", true },
        { '{"pattern":"^(a*)*b$"}', '"aaac"', failure("pattern", "") },
        { '{"pattern":"^(a*)*b$"}', '"' .. ("a"):rep(50000) .. 'b"', true },
        { '{"pattern":"\\\\d"}', '"x"', true },
        { '{"pattern":"x","maxLength":99}', '"' .. ("a"):rep(40) .. '\240"', failure("pattern", "") },
    }
end

function Tests.testRefusesSchemasThatCannotBeCompiled()
    for _, text in ipairs {
        '{"$ref":"#"}',
        '{"allOf":[{"$ref":"#"}]}',
        '{"items":{"$ref":"#/a"},"a":{"not":{"$ref":"#/b"}},"b":{"dependencies":{"x":{"$ref":"#/a"}}}}',
        '{"$ref":"#/a","a":1}',
        '{"dependencies":{"a":[1]}}',
        '{"pattern":"("}',
        '{"patternProperties":{"a{999999999}":{}}}',
        '{"patternProperties":1}',
        '{"anyOf":[1]}',
        '{"not":1}',
    } do
        Check.raises("invalid schema: ", json.SchemaDocument, text)
    end
end

function Tests.testDepthAndBreadthEndInAVerdictOrAnError()
    local deepest = ("["):rep(1024) .. ("]"):rep(1024)
    Check.equal(verdict('{"items":{"$ref":"#"}}', deepest), true)
    Check.equal(verdict('{"anyOf":[{"type":"null"},{"items":{"$ref":"#"}}]}', deepest:sub(925, -925)), true)
    Check.equal(verdict('{"anyOf":[{"items":{"$ref":"#"}},{"items":{"$ref":"#"}}]}', deepest), true)
    local tower = ('{"not":'):rep(1000) .. '{"items":{"$ref":"#"}}' .. ("}"):rep(1000)
    Check.raises("Out of memory", verdict, tower, deepest)
end

return Tests
