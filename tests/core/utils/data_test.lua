local Check = require "Check"
local Data = require "KSDataImp"
local Tests = {}

function Tests.testObjectsShareBytesAndCloseSeparately()
    local first = Data.make("a\0b")
    local second = Data.make(first)
    first:close()
    first:close()
    Check.equal({ tostring(second), Data.length(second), Data.isData(second), second:isClosed() }, { "a\0b", 3, true, false })
    Check.equal({ Data.length(first), Data.isData(first), first:isClosed(), Data.isData("a") }, { 0, false, true, false })
    Check.raises("KSData:tostring: KSData has already been closed.", tostring, first)
    Check.raises("KSData:digest: KSData has already been closed", first.digest, first, "MD5")
    Check.raises("KSData.make: invalid source type", Data.make, first)
    Check.raises("KSData.make: invalid source type", Data.make, 5)
    Check.raises("Assertion failed: numParams == 1", Data.make)
    Check.raises("Assertion failed: numParams == 1", Data.make, "a", "b")
end

function Tests.testDigest()
    local data = Data.make("abc")
    local hex, raw = data:digest("MD5")
    Check.equal({ hex, #raw, raw:byte() }, { "900150983cd24fb0d6963f7d28e17f72", 16, 0x90 })
    for _, name in ipairs { "md5", "HMAC", false } do Check.raises("Assertion failed: funcs", data.digest, data, name) end
end

function Tests.testMapping(t)
    local folder = Check.tempFolder(t)
    Check.output("mkfifo", folder .. "/pipe")
    Check.equal(tostring(Data.memoryMappedContentsOfFile(Check.writeFile(folder .. "/a", "pixels"))), "pixels")
    for _, path in ipairs { folder, Check.writeFile(folder .. "/empty", "") } do
        local empty = Data.memoryMappedContentsOfFile(path)
        Check.equal(Check.readFile(Data.saveToFile(empty, folder .. "/saved")), "")
    end
    for _, path in ipairs { folder .. "/none", folder .. "/pipe" } do
        Check.raises("Failed to map file at " .. path, Data.memoryMappedContentsOfFile, path)
    end
end

function Tests.testAMappedFileIsNotReplacedUntilTheLastObjectIsClosed(t)
    local path = Check.writeFile(Check.tempFolder(t) .. "/a", "pixels")
    local mapped = Data.memoryMappedContentsOfFile(path)
    local clone = Data.make(mapped)
    mapped:close()
    Check.raises("Cannot save file at path " .. path .. " because ", Data.saveToFile, clone, path)
    Check.equal({ tostring(clone), Check.readFile(path) }, { "pixels", "pixels" })
    clone:close()
    Data.saveToFile(Data.make("new"), path)
    Check.equal(Check.readFile(path), "new")
end

function Tests.testSaving(t)
    local folder = Check.tempFolder(t)
    local data = Data.make("a\n\0b")
    Check.equal(Data.saveToUniquelyNamedFile(data, folder .. "\\a.jpg"), folder .. "\\a.jpg")
    Check.equal(Data.saveToUniquelyNamedFile(data, folder .. "\\a.jpg"), folder .. "\\a-2.jpg")
    Check.equal(Check.readFile(folder .. "/a-2.jpg"), "a\n\0b")
    Check.raises("KSData_saveToUniquelyNamedFile: KSData Not received", Data.saveToFile, "text", folder .. "/b")
    Check.raises("Invalid Destination path to save the file", Data.saveToFile, data, "")
    Check.raises("because No such file or directory", Data.saveToUniquelyNamedFile, data, folder .. "/no/b")
end

return Tests
