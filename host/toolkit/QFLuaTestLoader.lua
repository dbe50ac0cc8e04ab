-- The script of the processor in which a test file runs. It registers no handler: those are the test's.

local QFLuaTestLoader = {}

function QFLuaTestLoader.initMessageProcessor(path)
    require("QFLuaTestLoader_imp").loadTest(path)
end

return QFLuaTestLoader
