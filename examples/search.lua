-- Searches the captions of a small catalogue, joins the hits back as a set, and describes them as an asset array.

local Sets = require "QFSQLiteSetLogicImp"
local Assets = require "QFIxAssetInfoImp"

local db = require("QFSQLiteDatabaseImp").makeDatabase(":memory:")
db:exec("CREATE TABLE photos(id INTEGER PRIMARY KEY, guid, caption, taken)")
local insert = db:prepare("INSERT INTO photos(guid, caption, taken) VALUES (?, ?, ?)")
for i, caption in ipairs { "New York 10", "Yorkshire", "New York 9", "Dunes" } do
    insert:bindByPosition(("%032x"):format(i), caption, ("2016-03-%02dT09:30"):format(i))
    insert:runToCompletion()
end
insert:finalize()

local search = db:prepare("SELECT id FROM photos WHERE contains_word(caption, ?) ORDER BY id")
search:bind(1, "york")
local hits = Sets.encodeSet(search)
search:finalize()

local catalogue = { _db = db }
Sets.registerSetModule(catalogue)
db:exec("CREATE VIRTUAL TABLE temp.hits USING QFSQLite_SetTable(" .. hits:_prepareForVirtualTable(catalogue) .. ")")

local query = db:prepare [[
    SELECT guid, 1.5, NULL, NULL, taken, 0, NULL FROM hits JOIN photos USING (id) ORDER BY caption COLLATE i18n_collate]]
local result = Assets.encodeQuery(query)
query:finalize()
db:close()

assert(result.count == 2)
print(result.count .. " photos, list hash " .. result.listHash)
for index = 1, result.count do
    print(result.photos:getAsset(index).id, result.photos:approxDateForAssetAtIndex(index))
end
