local QFFileUtils = require "QFFileUtils"

local CvQFBinaryDownloadCheckStatus = {}

--- From a list of { assetId, path } pairs, a table that tells for each asset whether its path is a file.
function CvQFBinaryDownloadCheckStatus.getAssetIdFileExistsMap(list)
    local exists = {}
    for _, pair in ipairs(list) do
        exists[pair.assetId or pair[1]] = QFFileUtils.exists(pair.path or pair[2]) == "file"
    end
    return exists
end

return CvQFBinaryDownloadCheckStatus
