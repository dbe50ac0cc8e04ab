-- The rapidjson module beside lua-cjson, and how the validators' time grows with the size of a document.

local Bench = require "Bench"
local cjson = require "cjson"
local json = require "rapidjson"
local createForSchema = require("QFJsonValidatorImp").createForSchema

local kRounds = 15

-- How many times as long `slow` takes as `fast`. They take turns, so that a busy machine hinders both.
local function timeRatio(slow, fast)
    local slowSeconds, fastSeconds = math.huge, math.huge
    for _ = 1, kRounds do
        slowSeconds = math.min(slowSeconds, Bench.bestSeconds(slow, 1))
        fastSeconds = math.min(fastSeconds, Bench.bestSeconds(fast, 1))
    end
    return slowSeconds / fastSeconds
end

local records = require("PhotoRecords")(10000)
local text = json.encode(records)

Bench.atLeast("decode 10,000 records: speed against lua-cjson",
    timeRatio(function() cjson.decode(text) end, function() json.decode(text) end), 1)
Bench.atLeast("encode 10,000 records: speed against lua-cjson",
    timeRatio(function() cjson.encode(records) end, function() json.encode(records) end), 1.75)

local validators = {
    { "own", function(schema, text) return createForSchema(schema):validate(text) == nil end },
    { "SchemaValidator", function(schema, text)
        return json.SchemaValidator(json.SchemaDocument(schema)):validate(json.Document(text))
    end },
}

-- Compiles a schema about `count` members and checks a valid document against it.
local function validation(accepts, keyword, count)
    local names, object, schemas, elements = {}, {}, {}, {}
    for i = 1, count do
        names[i] = "member" .. i
        object[names[i]], schemas[names[i]], elements[i] = i, { type = "integer" }, { id = i }
    end
    local content = { required = names, properties = schemas, uniqueItems = true }
    local schema = json.encode { [keyword] = content[keyword] }
    local document = json.encode(keyword == "uniqueItems" and elements or object)
    return function() assert(accepts(schema, document)) end
end

for _, validator in ipairs(validators) do
    local name, accepts = unpack(validator)
    for _, keyword in ipairs { "required", "properties", "uniqueItems" } do
        Bench.atMost(("%s, %s: 10,000 members against 1,000 (quadratic is 100)"):format(name, keyword),
            timeRatio(validation(accepts, keyword, 10000), validation(accepts, keyword, 1000)), 25)
    end
end

-- Definitions d0 to d(levels - 1), each but the first of which refers twice to the one before: a text of a few
-- kilobytes that reaches d0 in 2^(levels - 1) ways. The plain chain, of about the same size, refers once, beside a
-- type.
local function chain(levels, doubled)
    local definitions = { d0 = { type = "number" } }
    for i = 1, levels - 1 do
        local before = { ["$ref"] = "#/definitions/d" .. i - 1 }
        definitions["d" .. i] = { allOf = { before, doubled and before or { type = "number" } } }
    end
    return definitions, { ["$ref"] = "#/definitions/d" .. levels - 1 }
end

-- Validations only: each schema is compiled once, beforehand.
local function ownValidation(levels, doubled, elements)
    local definitions, top = chain(levels, doubled)
    local validator = createForSchema(json.encode { definitions = definitions, items = top })
    local numbers = {}
    for i = 1, elements do numbers[i] = i end
    local document = json.encode(numbers)
    return function() assert(validator:validate(document) == nil) end
end

local function rapidValidation(levels, doubled)
    local definitions, top = chain(levels, doubled)
    top.definitions = definitions
    local validator, document = json.SchemaValidator(json.SchemaDocument(top)), json.Document("1")
    return function() assert(validator:validate(document)) end
end

for _, levels in ipairs { 26, 31 } do
    Bench.atMost(("SchemaValidator, doubled references %d deep: time / a plain schema's"):format(levels),
        timeRatio(rapidValidation(levels, true), rapidValidation(levels, false)), 10)
end
Bench.atMost("own, doubled references 14 deep, over 1,000 elements: time / a plain schema's",
    timeRatio(ownValidation(14, true, 1000), ownValidation(14, false, 1000)), 10)

-- A schema whose alternatives each value meets one way only, so that nothing is worth remembering, against the same
-- array checked one way: alternatives must cost no more than they do by themselves.
local function alternativesValidation(name, alternatives)
    local schema = alternatives
        and '{"items":{"anyOf":[{"type":"string"},{"type":"null"},{"type":"number"}],"not":{"type":"boolean"}}}'
        or '{"items":{"type":"number"}}'
    local numbers = {}
    for i = 1, 200000 do numbers[i] = i end
    if name == "own" then
        local validator, text = createForSchema(schema), json.encode(numbers)
        return function() assert(validator:validate(text) == nil) end
    end
    local validator, document = json.SchemaValidator(json.SchemaDocument(schema)), json.Document(numbers)
    return function() assert(validator:validate(document)) end
end

for _, row in ipairs { { "own", 3 }, { "SchemaValidator", 20 } } do
    local name, target = unpack(row)
    Bench.atMost(("%s, anyOf and not over 200,000 elements: time / a plain type's"):format(name),
        timeRatio(alternativesValidation(name, true), alternativesValidation(name, false)), target)
end

-- Objects nested `depth` deep with six members each, the last of which holds the next level, against a schema whose
-- alternative for objects refers to the root for each member. Twice as deep must cost at most the cube.
local function recursiveAlternativesValidation(depth)
    local text = "{}"
    for _ = 1, depth do text = '{"m1":null,"m2":null,"m3":null,"m4":null,"m5":null,"next":' .. text .. "}" end
    local schema = '{"anyOf":[{"type":"null"},{"type":"object","additionalProperties":{"$ref":"#"}}]}'
    local validator, document = json.SchemaValidator(json.SchemaDocument(schema)), json.Document(text)
    return function() assert(validator:validate(document)) end
end

Bench.atMost("SchemaValidator, anyOf back to the root, 600 deep: time / 300 deep (cube is 8)",
    timeRatio(recursiveAlternativesValidation(600), recursiveAlternativesValidation(300)), 8)

-- A catalogue's schema in which the members' definitions are shared: each value meets each of them once, so a
-- schema that names them costs what it costs with each reference written out in its place.
local kCatalogueCount = 100000

local catalogueDefinitions = {
    id = { type = "integer", minimum = 1 },
    text = { type = "string", maxLength = 1000 },
    date = { type = "string", minLength = 19, maxLength = 25 },
    coordinate = { type = "number", minimum = -180, maximum = 180 },
    nullableText = { anyOf = { { ["$ref"] = "#/definitions/text" }, { type = "null" } } },
}

-- The schema, naming the definitions or with each written out where it is named.
local function catalogueSchema(shared)
    local function use(name)
        if shared then return { ["$ref"] = "#/definitions/" .. name } end
        local function copy(value)
            if type(value) ~= "table" then return value end
            if value["$ref"] then return use(value["$ref"]:match("[^/]*$")) end
            local result = {}
            for key, inner in pairs(value) do result[key] = copy(inner) end
            return result
        end
        return copy(catalogueDefinitions[name])
    end
    return json.encode {
        definitions = shared and catalogueDefinitions or nil,
        type = "array",
        items = { type = "object", required = { "id", "name" }, properties = {
            id = use("id"), name = use("text"), rating = { type = "integer", maximum = 5 },
            exposure = { type = "number" }, flagged = { type = "boolean" },
            keywords = { type = "array", items = use("text") },
            taken = use("date"), modified = use("date"), latitude = use("coordinate"), longitude = use("coordinate"),
            caption = use("nullableText"), camera = use("nullableText"), parent = use("id"),
        } },
    }
end

local catalogue = require("PhotoRecords")(kCatalogueCount)
for i, record in ipairs(catalogue) do
    record.taken, record.modified = "2024-05-01T10:00:00", ("2024-06-%02dT08:30:00Z"):format(i % 28 + 1)
    record.latitude, record.longitude = i % 180 - 89.5, i % 360 - 179.5
    record.caption, record.camera = i % 2 == 0 and "A walk by the river" or json.null, i % 3 == 0 and "X100V" or json.null
    record.parent = i
end
local catalogueText = json.encode(catalogue)

local function catalogueValidation(name, shared)
    local schema = catalogueSchema(shared)
    if name == "own" then
        local validator = createForSchema(schema)
        return function() assert(validator:validate(catalogueText) == nil) end
    end
    local validator, document = json.SchemaValidator(json.SchemaDocument(schema)), json.Document(catalogueText)
    return function() assert(validator:validate(document)) end
end

for _, name in ipairs { "own", "SchemaValidator" } do
    Bench.atMost(("%s, 100,000 records, shared definitions: time / each written out"):format(name),
        timeRatio(catalogueValidation(name, true), catalogueValidation(name, false)), 1.15)
end
