-- Writes a small catalogue as JSON, changes it by pointer, and has both validators check it.

local json = require "rapidjson"
local createForSchema = require("QFJsonValidatorImp").createForSchema

local kSchema = [[{
    "required": ["photos"],
    "properties": {"photos": {"items": {"$ref": "#/definitions/photo"}}},
    "definitions": {
        "photo": {"required": ["name"], "properties": {"rating": {"type": ["integer", "null"], "maximum": 5}}}
    }
}]]

local text = json.encode({ photos = { { name = "dunes.jpg", rating = json.null } } }, { sort_keys = true })
print(text)

local document = json.Document(text)
local firstError = json.SchemaValidator(json.SchemaDocument(kSchema))
assert(firstError:validate(document))

document:set("/photos/-", { rating = 6 })
print(document:stringify { pretty = true })
print(select(2, firstError:validate(document)))

for _, problem in ipairs(createForSchema(kSchema):validate(document:stringify()).errors) do
    print(problem.description)
end
