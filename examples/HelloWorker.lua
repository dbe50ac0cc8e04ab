-- The worker of hello.lua. It runs on a thread of its own, in a universe of its own.

local KSData = require "KSDataImp"

require("QFCurrentThread").registerRequestDispatchHandler(function(request, _, _, photo, pixels)
    request:send(nil, "title", ("%s, %d stars"):format(photo.title, photo.rating))
    request:send(nil, "size", KSData.length(pixels) .. " bytes")
    request:send("done", "digest", (pixels:digest("MD5")))
end)
