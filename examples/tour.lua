-- What the library is for, from end to end: import a folder of photos, catalogue them, and send one to a peer.
-- Everything happens in a temporary folder and on loopback. The other actors are in tour/.
--
--     scripts/run examples/tour.lua

local Files = require "QFFileUtilsImp"
local Host = require "HxHost"
local KSData = require "KSDataImp"
local json = require "rapidjson"

local kCatalogueSchema = [[{
    "type": "array", "minItems": 1,
    "items": {
        "required": ["name", "width", "height", "digest"],
        "properties": { "width": { "type": "integer", "minimum": 1 }, "digest": { "pattern": "^[0-9a-f]{64}$" } }
    }
}]]

local function say(format, ...) print(format:format(...)) end

-- The tour is a coroutine, which waits for a callback by yielding until that calls `resume`.
local tour, folder
local wait = coroutine.yield

local function finish(failure)
    if failure then io.stderr:write(failure, "\n") end
    if folder then Files.delete(folder) end
    Host.exit(failure and 1 or 0)
end

local function resume(...)
    local ok, failure = coroutine.resume(tour, ...)
    if not ok then finish(debug.traceback(tour, failure)) end
    if coroutine.status(tour) == "dead" then finish() end
end

local function takePhotos()
    local makeJpeg = require "tour/makeJpeg"
    local photos = { ["coast/dunes"] = { 640, 480 }, ["coast/harbour"] = { 800, 448 }, ["town/tower"] = { 360, 540 },
        ["town/market"] = { 512, 512 }, ["town/bridge"] = { 960, 320 } }
    for name, size in pairs(photos) do
        Files.mkdir(folder .. "/" .. name:match("^%a+"))
        KSData.saveToFile(KSData.make(makeJpeg(size[1], size[2])), ("%s/%s.jpg"):format(folder, name))
    end
end

local function import(cataloguePath)
    local progress = {}
    function progress:onNext(done, total, name) say("  %d of %d  %s", done, total, name) end
    function progress:onError(text) finish(text) end
    function progress:onCompleted() resume() end

    local importer = require("QFMessagingProcessor").createForId(":lua:importer")
    local factory = require("QFModels").openFactory(importer)
    local model = factory:openModel("tour/Import", progress, folder, cataloguePath)
    wait()
    model:close()
    factory:close()
end

local function readCatalogue(cataloguePath)
    local catalogue = require("QFSQLiteDatabaseImp").makeDatabase(cataloguePath)
    local query = catalogue:prepare("SELECT * FROM photos ORDER BY name COLLATE i18n_collate")
    local photos = query:gatherArrayOfTables()
    query:finalize()
    catalogue:close()
    return photos
end

local function keywordsOf(photo)
    local xmp = require("QFXmpImp").QFXmp()
    assert(xmp:_parse(tostring(KSData.memoryMappedContentsOfFile(photo.sidecar))))
    return table.concat(xmp:_getStringList("http://purl.org/dc/elements/1.1/", "subject"), ", ")
end

--- Gives the digest of what the second instance received.
local function sendToPeer(photo)
    local Instance = require "QFRtmfpInstanceImp"
    local sender, peer = Instance("studio", 0, true), Instance("laptop", 0, true)
    peer:registerCompletionHandler(function(event, kind, _, _, _, payload)
        if event == "incoming" and kind == "data" then resume(payload:digest("SHA256")) end
    end)
    peer:run()
    sender:run()

    local function stopOnError(kind, reason)
        if kind == "error" then finish(reason.errorMessage) end
    end
    local guid = photo.digest:sub(1, 32)
    local header = json.encode { _qfrtmfp_guid = guid, name = photo.name }
    local flow = sender:openFlow(stopOnError, "photos", "127.0.0.1", peer:getInstancePort(), "normal", 0)
    local bytes = KSData.memoryMappedContentsOfFile(photo.path)
    local message = sender:request(stopOnError, guid, "photos", header, bytes, false)
    local digest = wait()
    message:close()
    flow:close()
    return digest
end

tour = coroutine.create(function()
    folder = os.tmpname()
    Files.delete(folder)
    Files.mkdir(folder)
    takePhotos()

    say("Importing on worker processors, with progress through a model:")
    local cataloguePath = folder .. "/catalogue.db"
    import(cataloguePath)

    say("\nThe SQLite catalogue, with the keywords of each XMP sidecar:")
    local photos = readCatalogue(cataloguePath)
    for _, photo in ipairs(photos) do
        say("  %-12s %3d x %3d  %.12s  %s", photo.name, photo.width, photo.height, photo.digest, keywordsOf(photo))
    end

    local problem = require("QFJsonValidatorImp").createForSchema(kCatalogueSchema):validate(json.encode(photos))
    assert(not problem, problem and json.encode(problem))
    say("\nAs JSON, its %d entries satisfy the schema.", #photos)

    assert(sendToPeer(photos[1]) == photos[1].digest, "the photo changed on the way")
    say("%s reached a second instance over RTMFP, and its digest is the same.", photos[1].name)
end)

-- Models and requests end when they are collected, so something must hold the coroutine that holds them.
rawset(_G, "tour", tour)
Host.stayAlive()
resume()
