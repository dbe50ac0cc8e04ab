-- Runs in a mount namespace of its own.

local Check = require "Check"
local json = require "rapidjson"
local Tests = {}

function Tests.testAFullVolumeIsReportedAndCostsNoFile(t)
    local folder = Check.tempFolder()
    Check.output("mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", folder)
    t:attachOwned { close = function() Check.output("umount", folder) end }
    local old, new = Check.writeFile(folder .. "/old.json", "old"), folder .. "/new.json"
    local large = { ("x"):rep(100000) }
    local document = json.Document(large)

    for _, path in ipairs { old, new } do
        Check.raises("error while write file: " .. path, json.dump, large, path)
        Check.raises("error while write file: " .. path, document.save, document, path)
    end
    Check.equal({ Check.readFile(old), Check.readFile(new) }, { "old" })
end

return Tests
