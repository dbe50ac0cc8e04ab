-- Run by a user who has no home, and so no documents folder: a log's name must not become a path from the root.

local Check = require "Check"

local Tests = {}

function Tests.testNothingIsLogged(t)
    local folder = Check.tempFolder(t)
    require("QFFileLogger").writeLine(folder:sub(2) .. "/stray", "line", true)
    Check.equal(Check.output("ls", folder), "")
end

return Tests
