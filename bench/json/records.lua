-- Photo records validated in turn, as by a process that does little else. Building each document is slower in a heap
-- with small holes among what stays alive, so compiling a schema must leave none behind. This runs in a process of
-- its own, whose heap no other row has been through, and its yardstick, a scan of the same text in Lua, leaves the
-- heap as it finds it.

local Bench = require "Bench"
local json = require "rapidjson"
local createForSchema = require("QFJsonValidatorImp").createForSchema

local kRounds = 15
local kCount = 20000

local records = require("PhotoRecords")(kCount)
local text = json.encode(records)

-- A literal, so that no garbage of its making is freed among the nodes.
local validator = createForSchema [[{"items": {"type": "object", "required": ["id", "name"], "properties": {
    "id": {"type": "integer", "minimum": 1},
    "name": {"anyOf": [{"type": "string", "pattern": "^IMG_"}, {"type": "null"}]},
    "rating": {"oneOf": [{"type": "integer", "maximum": 5}, {"type": "null"}]},
    "exposure": {"anyOf": [{"type": "number"}, {"type": "string"}], "not": {"type": "boolean"}},
    "flagged": {"type": "boolean"},
    "keywords": {"type": "array", "items": {"anyOf": [{"type": "string"}, {"type": "null"}]}}}}}]]

local function validate()
    assert(validator:validate(text) == nil)
end

local function scan()
    local count = 0
    for _ in text:gmatch('"id"') do count = count + 1 end
    assert(count == kCount)
end

local validateSeconds, scanSeconds = math.huge, math.huge
for _ = 1, kRounds do
    validateSeconds = math.min(validateSeconds, Bench.bestSeconds(validate, 1))
    scanSeconds = math.min(scanSeconds, Bench.bestSeconds(scan, 1))
end
Bench.atMost("own, 20,000 records with anyOf, oneOf and not: time / a Lua scan of the text",
    validateSeconds / scanSeconds, 1.5)
