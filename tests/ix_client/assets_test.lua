local Check = require "Check"
local Sql = require "Sql"
local Assets = require "QFIxAssetInfoImp"
local Sets = require "QFSQLiteSetLogicImp"
local Tests = {}

local kGuid = "00112233445566778899AABBCCDDEEFF"
local kDashed = "00112233-4455-6677-8899-aabbccddeeff"
local kId = kGuid:lower()
local kNoDate = "0000-00-00T00:00:00"

local function fieldsOf(asset)
    return { asset.id, asset.aspectRatio, asset.thumbnailMD5, asset.isVideo, asset.duration }
end

local function encodeRow(db, ...)
    local statement = db:prepare("SELECT ?, ?, ?, NULL, ?, ?, ?")
    statement:bindByPosition(...)
    return Assets.encodeQuery(statement).photos
end

-- Asset n has the GUID n and was taken in the year n.
local function encodeNumbered(db, source)
    local columns = "printf('%032x', n), 1, NULL, NULL, printf('%04d-01-01', n), 0, NULL"
    return Assets.encodeQuery(db:prepare("SELECT " .. columns .. " FROM " .. source))
end

local function md5OfNumbers(...)
    return Check.output("python3", "-c", [[
import hashlib, sys
print(hashlib.md5(b"".join(int(n).to_bytes(16, "big") for n in sys.argv[1:])).hexdigest())]], ...)
end

function Tests.testColumnsBecomeFields(t)
    local db = Sql.open(t)
    for _, case in ipairs {
        { { kGuid, 1.5, kDashed, nil, 2000, 12.9 }, { kId, 1.5, kId, true, 12 } },
        { { kDashed, nil, "0011", nil, 2999, 65537 }, { ("0"):rep(32), 0, nil, true, 1 } },
        { { "abc" .. ("x"):rep(29), 2, nil, nil, 1999, "12" }, { "ab" .. ("0"):rep(30), 2, nil, false } },
        { { nil, 2, nil, nil, 3000, nil }, { ("0"):rep(32), 2, nil, false } },
    } do
        Check.equal(fieldsOf(encodeRow(db, unpack(case[1], 1, 6)):getAsset(1)), case[2])
    end
end

function Tests.testDateTexts(t)
    local db = Sql.open(t)
    for text, expected in pairs {
        ["2016-03-14T09:27:41.123456Z"] = "2016-03-14T09:26:00",
        ["2016-03-14 09:27"] = "2016-03-14T09:26:00",
        ["2016-03-14"] = "2016-03-14T00:00:00",
        ["2016-03-1"] = "2016-03-00T00:00:00",
        ["2016"] = "2016-00-00T00:00:00",
        ["9999-99-99T99:99"] = "1807-03-35T03:34:00",
        ["201"] = kNoDate,
    } do
        Check.equal(encodeRow(db, kGuid, 1, nil, text):approxDateForAssetAtIndex(1), expected, text)
    end
    Check.equal(encodeRow(db):approxDateForAssetAtIndex(1), kNoDate)
end

function Tests.testDatesAreSampled(t)
    local db = Sql.open(t)
    local function year(photos, index) return tonumber(photos:approxDateForAssetAtIndex(index):sub(1, 4)) end
    for count = 1, 100 do
        local photos = encodeNumbered(db, "(" .. Sql.counting(count) .. ")").photos
        for index = 1, count do Check.equal(year(photos, index), index, count) end
    end
    local photos = encodeNumbered(db, "(" .. Sql.counting(250) .. ")").photos
    Check.equal({ year(photos, 1), year(photos, 3), year(photos, 4), year(photos, 249) }, { 3, 3, 5, 250 })
    for _, index in ipairs { 0, 251, -2 ^ 40, 2 ^ 32 + 1, 0 / 0 } do
        Check.equal(photos:approxDateForAssetAtIndex(index), nil)
        Check.raises("Array out of range: ", photos.getAsset, photos, index)
    end
end

function Tests.testOnlyRowsOfBothPassesCount(t)
    local db = Sql.open(t)
    db:setChangeCounter(1)
    local numbers = "(" .. Sql.counting(5) .. ")"
    local shrinking = encodeNumbered(db, numbers .. " WHERE incrementChangeCounter() < 8")
    Check.equal({ shrinking.count, shrinking.listHash }, { 2, md5OfNumbers(1, 2) })
    Check.equal(shrinking.photos:approxDateForAssetAtIndex(2), "0002-01-01T00:00:00")
    Check.equal(encodeNumbered(db, numbers .. " WHERE incrementChangeCounter() > 14").count, 1)
    Check.raises("Fatal", encodeNumbered, db, numbers .. " WHERE incrementChangeCounter() < 28 OR test_corrupt_db_error()")

    local tooNarrow = Assets.encodeQuery(db:prepare("SELECT 1, 2, 3, 4, 5, 6"))
    Check.equal({ tooNarrow.count, tooNarrow.listHash }, { 0, md5OfNumbers() })
end

function Tests.testAssetsFromFields()
    local make = Assets.makeAssetInfo
    Check.equal(fieldsOf(make(kDashed, 1.5)), { kId, 1.5, nil, false })
    Check.equal(fieldsOf(make(kGuid .. "rest", 0.5, kGuid, 1, "12")), { kId, 0.5, kId, true, 12 })
    Check.equal(tostring(make(kGuid)), kId)
    Check.raises("Invalid GUID", make, kGuid:sub(2), 1)
    Check.raises("Invalid thumbnail Md5", make, kGuid, 1, "")
    Check.equal({ Assets.makeArray(1000), Assets.makeArray(-1) }, { {}, {} })
end

Tests.testArraysAndAssetsTravel = Check.async(function(t)
    local photos = encodeRow(Sql.open(t), kGuid, 1, nil, nil, 2000, 9)
    local request = Check.send(Check.worker("AssetReader.lua"), "read", photos, Assets.makeAssetInfo(photos, 1))
    local approximateDate = photos.approxDateForAssetAtIndex
    photos:close()
    Check.equal(approximateDate(photos, 1), nil)
    Check.equal({ Check.answer(request) }, { kId, 9 })
end)

function Tests.testASearchFromWordsToAssets(t)
    local db = Sql.open(t)
    local wrapper = { _db = db }
    db:exec([[CREATE TABLE photos(n INTEGER PRIMARY KEY, caption); INSERT INTO photos(caption) VALUES
        ('New York 10'), ('Yorkshire'), ('new new york 9'), ('Newark'), ('York, at night'), ('New Yorker')]])
    local function hits(condition) return Sets.encodeSet(db:prepare("SELECT n FROM photos WHERE " .. condition)) end
    local found = hits("contains_word(caption, 'new york')"):setWithUnion(hits("contains_word_ending_with(caption, 'ark')"))

    Sets.registerSetModule(wrapper)
    db:exec("CREATE VIRTUAL TABLE found USING QFSQLite_SetTable(" .. found:_prepareForVirtualTable(wrapper) .. ")")
    local result = encodeNumbered(db, "found JOIN photos ON n = id ORDER BY caption COLLATE i18n_collate")
    Check.equal({ result.count, result.listHash }, { 3, md5OfNumbers(3, 1, 4) })
end

return Tests
