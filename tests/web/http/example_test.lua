local Check = require "Check"
local Clients = require "Clients"
local Tests = {}

function Tests.testDownload(t)
    local path = Check.tempFolder(t) .. "/saved"
    local function download(address)
        return Check.run(os.getenv("QFHOST"), "../../../examples/download.lua", address, path)
    end
    Check.equal({ download(Clients.url("bytes", { n = 1, status = 404 })) }, { "The server answered 404.\n", 1 })
    Check.contains(download(Clients.url("bytes", { n = 300000 })), "\r100%\nSaved 300000 bytes.\n")
    Check.equal(Check.readFile(path), Clients.pattern(300000))
end

return Tests
