local Check = require "Check"
local createForSchema = require("QFJsonValidatorImp").createForSchema
local Tests = {}

-- Each case is a schema, a text, and the descriptions of its errors in order.
local function checkErrors(cases)
    for _, case in ipairs(cases) do
        local descriptions, result = {}, createForSchema(case[1]):validate(case[2])
        for i, entry in ipairs(result and result.errors or {}) do descriptions[i] = entry.description end
        local label = (case[1] .. " on " .. case[2]):sub(1, 200)
        Check.equal(descriptions, { unpack(case, 3) }, label)
        Check.equal(result and result.type, case[3] and "validationError", label)
    end
end

function Tests.testResults()
    local validator = createForSchema('{"properties":{"a":{"items":{"type":"string"}}},"minProperties":2}')
    Check.equal(tostring(validator), "QFjsonValidator")
    Check.equal(Check.pack(validator:validate('{"a":[],"b":1}')), { n = 1 })
    Check.equal(validator:validate('{"a":["x",1]}'), {
        type = "validationError",
        errors = {
            { path = "a.1", description = "a.1: incorrect type" },
            { path = "", description = ": minimum number of properties not met" },
        },
    })
    local tooDeep = ("["):rep(1025) .. ("]"):rep(1025)
    for _, text in ipairs { "", "{} x", "\239\187\191{}", "0.00000000000001e-2147483639", tooDeep } do
        Check.equal(validator:validate(text), { type = "jsonError" })
    end
    Check.raises("string expected", validator.validate, validator, 1)
    Check.raises("string expected", createForSchema, {})
    Check.raises("wrong number of arguments to createForSchema (schema string expected)", createForSchema)
    Check.raises("wrong number of arguments", createForSchema, "{}", "{}")
end

-- Definitions d1 to dN, each `body` with "@" standing for a reference to the next, and d(N+1) `last` or else {}.
local function chainOfDefinitions(count, body, last)
    local definitions = {}
    for i = 1, count do
        definitions[i] = ('"d%d":%s,'):format(i, (body:gsub("@", ('{"$ref":"#/definitions/d%d"}'):format(i + 1))))
    end
    return ('{"$ref":"#/definitions/d1","definitions":{%s"d%d":%s}}'):format(table.concat(definitions), count + 1,
        last or "{}")
end

function Tests.testRefusesInvalidSchemas()
    for _, text in ipairs {
        "{", "[]", '{"format":"date"}', '{"default":1}', '{"id":"x"}',
        '{"type\\u0000":"null"}', '{"type":5}', '{"type":[5]}',
        '{"minItems":2.0}', '{"minItems":-1}', '{"minimum":"1"}', '{"exclusiveMinimum":1}', '{"required":[1]}',
        '{"pattern":"("}', '{"pattern":"a\\\\"}', '{"patternProperties":{"(":{}}}',
        '{"items":[{},1]}', '{"additionalItems":1}',
        '{"dependencies":{"a":[1]}}', '{"dependencies":{"a":"b"}}', '{"enum":1}', '{"not":{"not":1},"not":{}}',
        '{"properties":{"a":{"allOf":[{"enum":[[1]]},{"x":1}]}}}',
        '{"$ref":1}', '{"$ref":"#/definitions/a"}', '{"$ref":"#/definitions/a","definitions":[]}',
        '{"$ref":"#/definitions/a","definitions":{"a":1}}',
        '{"$ref":"#/definitions/a","definitions":{"a":{"items":{"$ref":"#/definitions/a"}}}}',
        ('{"not":'):rep(1024) .. "{}" .. ("}"):rep(1024),
        chainOfDefinitions(20000, '{"not":@}'),
        chainOfDefinitions(60, '{"allOf":[@,@]}'),
    } do
        Check.raises("error parsing schema", createForSchema, text)
    end
end

function Tests.testReferences()
    local definitions = '"definitions":{"s":{"type":"string"},"short":{"maxLength":1},"unused":{"x":1}}'
    checkErrors {
        { '{"$ref":"#/definitions/s","type":"null",' .. definitions .. "}", "null" },
        { '{"$ref":"#/definitions/s","minLength":2,' .. definitions .. "}", '"a"', ": shorter than minLength" },
        { '{"maxLength":5,"$ref":"#/definitions/short",' .. definitions .. "}", '"ab"', ": longer than maxLength" },
        { '{"$ref":"#/definitions/short","maxLength":5,' .. definitions .. "}", '"ab"' },
        {
            '{"$ref":"#/definitions/short","items":[{"$ref":"#/definitions/s"},{"$ref":"#/definitions/s"}],'
                .. definitions .. "}",
            '["a",1]', "1: incorrect type",
        },
        { '{"items":{"$ref":"#/definitions/s","definitions":{"s":{"type":"null"}}},' .. definitions .. "}", "[null]" },
        { '{"$ref":"#","type":"foo","title":1,"description":1,"$schema":1}', "1" },
        { chainOfDefinitions(1000, '{"items":@}'), ("["):rep(1024) .. ("]"):rep(1024) },
    }
end

function Tests.testAnErrorIsListedOnce()
    local tricky = "x: incorrect type due to dependency from z"
    checkErrors {
        { '{"additionalProperties":false}', '{"a":1,"a":2,"":3}',
            "a: additional properties disallowed", ": additional properties disallowed" },
        -- One description at two paths is two errors.
        { '{"dependencies":{"z: incorrect type":{"properties":{"x":{"type":"string"}}}},"properties":{"' .. tricky
            .. '":{"type":"string"}}}', '{"z: incorrect type":0,"x":1,"' .. tricky .. '":1}',
            tricky .. ": incorrect type", "z: incorrect type: failed dependency validation",
            tricky .. ": incorrect type" },
    }

    -- Two dependencies at each of 13 levels lead to the last definition in 2^13 ways; each way finds its errors again.
    local objects = "[" .. ('{"a":1,"b":2},'):rep(299) .. '{"a":1,"b":2}]'
    local function count(body)
        local schema = '{"items":' .. chainOfDefinitions(13, body, '{"type":"string"}') .. "}"
        return #createForSchema(schema):validate(objects).errors
    end
    local single, doubled = count('{"dependencies":{"a":@}}'), count('{"dependencies":{"a":@,"b":@}}')
    Check.equal(doubled <= 10 * single, true, ("%d errors, %d with one way"):format(doubled, single))
end

function Tests.testObjects()
    local patterns = '{"properties":{"a":{}},"patternProperties":{"a":{"type":"string"},"b":{"type":"null"}},'
    checkErrors {
        { patterns .. '"additionalProperties":false}', '{"a":1,"ab":"x","b":1,"c":1}',
            "b: incorrect type", "c: additional properties disallowed" },
        { '{"additionalProperties":{"additionalProperties":false}}', '{"":{"a":1},"b":{"":1}}',
            "a: additional properties disallowed", "b.: additional properties disallowed" },
        { '{"required":["b","a","b"],"maxProperties":0}', '{"c":1}',
            "a: required property missing", "b: required property missing", ": maximum number of properties exceeded" },
        { '{"required":["a","b"],"properties":{"a":{}}}', '{"a":1,"a":2}', "b: required property missing" },
        { '{"dependencies":{"a":["b"],"c":{"properties":{"a":{"type":"null"}}}}}', '{"a":1,"c":1}',
            "b: required property missing due to dependency from a", "a: failed dependency validation",
            "a: incorrect type due to dependency from c", "c: failed dependency validation" },
    }
end

function Tests.testArrays()
    local unique = '{"uniqueItems":true}'
    checkErrors {
        { '{"items":[{}],"additionalItems":false,"maxItems":2}', "[1,2,3]",
            "1: additional items disallowed", "2: additional items disallowed", ": maximum number of items exceeded" },
        { '{"additionalItems":false,"minItems":2}', "[1]", ": minimum number of items not met" },
        { '{"items":{"type":"number"},"uniqueItems":true}', '[0,"a",1,1,"a"]',
            "1: incorrect type", "1: failed uniqueItems validation", "4: incorrect type" },
        { unique, '[{"a":[1],"b":-0.0},{"b":0,"a":[1.0]}]', "0: failed uniqueItems validation" },
        { unique, "[-1,18446744073709551615,18446744073709551614,9007199254740992,9007199254740993]" },
        { unique, '[{"a":"a"},{"b":"b"}]' },
    }
end

function Tests.testStrings()
    checkErrors {
        { '{"maxLength":3}', '"éé"', ": longer than maxLength" },
        { '{"pattern":"^b","minLength":4}', '"abc"', ": does not match pattern", ": shorter than minLength" },
        { '{"pattern":"^\\\\d\\\\u0041[^]$"}', '"1A\\n"' },
        { '{"pattern":"^a$"}', '"a\\n"', ": does not match pattern" },
        { '{"pattern":"a.b"}', '"a\\rb"', ": does not match pattern" },
        { '{"pattern":"\\\\s$"}', '"a\\r\\n"' },
        { '{"pattern":"^[a-z]*$"}', '"' .. ("a"):rep(1e6) .. '"' },
        { '{"pattern":"^(a|b)*$"}', '"' .. ("ab"):rep(25000) .. '"' },
    }
end

function Tests.testASearchThatGivesUpFailsTheValidation()
    local text = '"' .. ("a"):rep(50) .. '!"'
    checkErrors {
        { '{"not":{"pattern":"^(a+)+$"}}', text, ": does not match pattern" },
        { '{"patternProperties":{"^(a+)+$":{}}}', "{" .. text .. ":1}", text:sub(2, -2) .. ": does not match pattern" },
    }
end

function Tests.testZeroBytesHideNothing()
    checkErrors {
        { '{"pattern":"^ok$","maxLength":2,"enum":["ok"]}', '"ok\\u0000x"',
            ": does not match pattern", ": longer than maxLength", ": no enum value matched" },
        { '{"pattern":"^a\\u0000b$","enum":["a\\u0000b"]}', '"a\\u0000b"' },
        { '{"properties":{"a":{}},"required":["a"],"additionalProperties":false}', '{"a\\u0000x":1}',
            "a\0x: additional properties disallowed", "a: required property missing" },
    }
end

function Tests.testNumbers()
    local notMultiple = ": failed multipleOf validation"
    checkErrors {
        { '{"items":{"type":"integer"}}', "[3,3.0,18446744073709551615]", "1: incorrect type", "2: incorrect type" },
        { '{"items":{"minimum":5,"maximum":6.0}}', "[4.5,5,6,7]", "0: less than minimum", "3: greater than maximum" },
        { '{"items":{"minimum":5,"maximum":6,"exclusiveMinimum":true,"exclusiveMaximum":true}}', "[5,5.5,6.0]",
            "0: less than or equal to minimum", "2: greater than or equal to maximum" },
        { '{"maximum":9007199254740992}', "9007199254740993", ": greater than maximum" },
        { '{"items":{"multipleOf":0.5}}', "[2.5,3,2.25,1e300,1.8e308]",
            "2" .. notMultiple, "3" .. notMultiple, "4" .. notMultiple },
        { '{"multipleOf":0.1}', "0.3", notMultiple },
        { '{"multipleOf":0}', "0", notMultiple },
        { '{"multipleOf":-1}', "-9223372036854775808" },
    }
end

function Tests.testEnumsAndCombinations()
    checkErrors {
        { '{"items":{"enum":[1,null,[true],{"a":0,"a":1,"b":2}]}}',
            '[1.0,null,[true],{"b":2,"a":1},[false],{"a":1,"a":1}]',
            "4: no enum value matched", "5: no enum value matched" },
        { '{"not":{},"oneOf":[],"anyOf":[],"allOf":[{"type":"null"},{"minimum":2}],"enum":[],"minimum":2,"type":"null"}',
            "1", ": incorrect type", ": less than minimum", ": no enum value matched",
            ": failed allOf validation", ": failed anyOf validation", ": failed oneOf validation",
            ": failed not validation" },
        { '{"items":{"oneOf":[{"type":"number"},{"type":"integer"}]}}', "[2.5,2]", "1: failed oneOf validation" },
    }
end

return Tests
