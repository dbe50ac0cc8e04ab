-- A worker of the tour: it reads a photo's size and digest, and writes its XMP sidecar.

local Jpeg = require "KSJpegDecodeService"
local KSData = require "KSDataImp"
local Xmp = require "QFXmpImp"

local DC = "http://purl.org/dc/elements/1.1/"

local function inspect(path)
    local album, title = path:match("([^/\\]+)[/\\]([^/\\]+)%.jpg$")
    local photo = { path = path, name = title .. ".jpg", sidecar = path:gsub("jpg$", "xmp") }

    local bytes = KSData.memoryMappedContentsOfFile(path)
    photo.width, photo.height = Jpeg.decodeWidthHeightPlanesReferenceSize(bytes)
    photo.digest = bytes:digest("SHA256")
    bytes:close()

    local shape = photo.width > photo.height and "landscape" or photo.width < photo.height and "portrait" or "square"
    local xmp = Xmp.QFXmp()
    assert(xmp:_setLocalizedText(DC, "title", "", "x-default", title))
    assert(xmp:_setStringList(DC, "subject", { album, shape }, true))
    KSData.saveToFile(xmp:_serialize(), photo.sidecar)
    return photo
end

local function initMessageProcessor()
    require("QFCurrentThread").registerRequestDispatchHandler(function(request, _, _, path)
        local ok, result = pcall(inspect, path)
        request:send("done", ok and "photo" or "error", result)
    end)
end

return { initMessageProcessor = initMessageProcessor }
