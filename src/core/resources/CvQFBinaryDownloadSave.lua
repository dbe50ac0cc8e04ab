local KSData = require "KSData"
local KSPathUtils = require "KSPathUtils"
local KSPromises = require "KSPromises"
local QFFileUtils = require "QFFileUtils"
local log = require("QFLogger").named("CvQFBinaryDownloadSave")

local function save(path, data)
    local folder = KSPathUtils.parent(path)
    if folder ~= "" then QFFileUtils.createAllDirectories(folder) end
    return KSData.saveToUniquelyNamedFile(data, path)
end

local CvQFBinaryDownloadSave = {}

--- Saves at `path` or, when that is taken, under the next free name. Gives a resolved promise: ("data", the path that
--- was written) or ("error", message).
function CvQFBinaryDownloadSave.saveBinary(path, data)
    local saved, result = pcall(save, path, data)
    if not saved then log:error("could not save %s: %s", tostring(path), tostring(result)) end
    return KSPromises.resolved(saved and "data" or "error", result)
end

return CvQFBinaryDownloadSave
