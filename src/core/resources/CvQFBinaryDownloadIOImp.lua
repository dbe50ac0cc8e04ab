-- The processor that does the file work of downloads.

local CheckStatus = require "CvQFBinaryDownloadCheckStatus"
local Save = require "CvQFBinaryDownloadSave"
local QFRequestDispatcher = require "QFRequestDispatcher"

return {
    initMessageProcessor = function()
        QFRequestDispatcher.onMessageDo("saveBinary", Save.saveBinary)
        QFRequestDispatcher.onMessageDo("getAssetIdFileExistsMap", CheckStatus.getAssetIdFileExistsMap)
    end,
}
