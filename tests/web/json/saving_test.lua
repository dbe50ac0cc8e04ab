-- Runs with files limited to 64 KiB, so that writing a longer one fails half-way.

local Check = require "Check"
local json = require "rapidjson"
local Tests = {}

local kLong = { ("x"):rep(100000) }

-- The same file by its own name, through a symbolic link, and with a second hard link.
local function forEachKindOfFile(t, check)
    for _, linkOption in ipairs { false, "--symbolic", "--physical" } do
        local folder = Check.tempFolder(t)
        local file = Check.writeFile(folder .. "/file", "the old text")
        local path = linkOption and folder .. "/link" or file
        if linkOption then Check.output("ln", linkOption, file, path) end
        Check.output("chmod", "640", file)

        local function listing() return Check.output("sh", "-c", 'cd "$0" && stat -c "%n %A %h" $(ls -A)', folder) end
        local before = listing()
        check(path, file)
        Check.equal(listing(), before, path)
    end
end

function Tests.testAFailureLeavesTheFileAsItWas(t)
    local document = json.Document(kLong)
    forEachKindOfFile(t, function(path, file)
        Check.raises("value type : function", json.dump, { "text", print }, path)
        Check.raises("error while write file: " .. path, json.dump, kLong, path)
        Check.raises("error while write file: " .. path, document.save, document, path)
        Check.equal(Check.readFile(file), "the old text")
    end)
    Check.raises("error while write file: /dev/full", json.dump, 1, "/dev/full")
end

function Tests.testSavingKeepsLinksAndPermissions(t)
    forEachKindOfFile(t, function(path, file)
        json.dump("new", path)
        Check.equal(Check.readFile(file), '"new"')
    end)
end

function Tests.testAMappedFileIsNotReplaced(t)
    local path = Check.writeFile(Check.tempFolder(t) .. "/file", "old")
    local mapped = require("KSData").memoryMappedContentsOfFile(path)
    Check.raises("error while open file: " .. path, json.dump, 1, path)
    Check.equal({ Check.readFile(path), tostring(mapped) }, { "old", "old" })
end

return Tests
