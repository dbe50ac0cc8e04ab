local AsyncDigests = require "QFAsyncDigestImp"
local AsyncFiles = require "QFAsyncFileUtilsImp"
local Check = require "Check"
local Data = require "KSDataImp"
local Walker = require "QFFolderWalkerImp"
local Tests = {}

local function valueOf(events)
    Check.equal({ events[1][1], events[2] }, { "data", { "done" } }, events[1][2])
    return events[1][2]
end

local function result(...)
    return valueOf(Check.collect(...))
end

local function sortedDigests(paths)
    local running, digests = {}, {}
    for i, path in ipairs(paths) do running[i] = Check.observe(AsyncDigests.digestFile, path, "SHA1") end
    for i, operation in ipairs(running) do digests[i] = valueOf(operation:rest())[1] end
    table.sort(digests)
    return digests
end

local function filesBelow(folder)
    local paths = {}
    for path in Walker.nextFile, Walker.create(folder, true) do paths[#paths + 1] = path end
    return paths
end

Tests.testAnImportInWhichEveryCopyWantsTheSameName = Check.async(function(t)
    local card, library = Check.tempFolder(t), Check.tempFolder(t)
    local names = { "plain", " blank ", ".hidden", "*", "not\255utf8", "back\\slash", "..\\up", "line\nend", "\239\129\156" }
    for _, folderName in ipairs(names) do
        local folder = card .. "/" .. folderName
        Check.output("sh", "-c", 'mkdir "$0" && ln -s .. "$0/cycle"', folder)
        for _, name in ipairs(names) do Check.writeFile(folder .. "/" .. name, (folderName .. "/" .. name):rep(2000)) end
    end

    local sources, copies = filesBelow(card), {}
    Check.equal(#sources, #names * #names)
    for i, path in ipairs(sources) do
        copies[i] = Check.observe(AsyncFiles.copyToUniquelyNamedFile, path, library .. "\\photo.jpg")
    end
    for i, copy in ipairs(copies) do copies[i] = valueOf(copy:rest()) end
    local expected = sortedDigests(sources)
    Check.equal(sortedDigests(copies), expected)

    -- Moves and saves race in the same way.
    local archive, running = Check.tempFolder(t), {}
    for i, path in ipairs(copies) do
        local wanted = archive .. "/photo.jpg"
        running[i] = i % 2 == 0 and Check.observe(AsyncFiles.moveToUniquelyNamedFile, path, wanted)
            or Check.observe(AsyncFiles.saveToUniquelyNamedFile, Data.memoryMappedContentsOfFile(path), wanted)
    end
    for _, operation in ipairs(running) do valueOf(operation:rest()) end
    Check.equal(sortedDigests(filesBelow(archive)), expected)
end)

Tests.testSaveMoveMeasureAndRead = Check.async(function(t)
    local here = Check.tempFolder(t)
    Check.equal(result(AsyncFiles.saveToFile, Data.make("a\n\0b"), here .. "/a"), true)
    Check.equal(result(AsyncFiles.moveFile, here .. "/a", here .. "\\b"), here .. "\\b")
    Check.equal(result(AsyncFiles.calculatePathSize, here), 4)
    Check.equal(result(AsyncFiles.readFile, here .. "/a"), nil)

    local mapped = result(AsyncFiles.readFile, here .. "/b")
    Check.equal(Check.collect(AsyncFiles.saveToFile, mapped, here .. "/b")[1][1], "error")
    Check.equal(tostring(mapped), "a\n\0b")
    mapped:close()
    Check.equal(result(AsyncFiles.saveToFile, Data.make(""), here .. "/b"), true)
end)

Tests.testSeveralDigestsOfMoreThanOneChunk = Check.async(function(t)
    for _, bytes in ipairs { "", ("0123456"):rep(700000) } do
        local path = Check.writeFile(Check.tempFolder(t) .. "/a", bytes)
        local expected = { Check.output("sha256sum", path):match("%x+"), Check.output("md5sum", path):match("%x+") }
        Check.equal(result(AsyncDigests.digestFile, path, "SHA256", "MD5", 1, "SHA1"), expected)
        Check.equal(result(AsyncDigests.digestData, Data.make(bytes), "SHA256", "MD5"), expected)
    end
end)

Tests.testAFailureIsOneErrorEvent = Check.async(function(t)
    local here = Check.tempFolder(t)
    local file, data = Check.writeFile(here .. "/a", "a"), Data.make("a")
    local function moveError(why) return { moveError = "Unable to move file.", platformError = why } end
    local function saveError(why) return { saveError = "Unable to save file.", platformError = why } end
    for _, case in ipairs {
        { moveError "File exists at destination", AsyncFiles.moveFile, file, file },
        { moveError "Error: 2", AsyncFiles.moveFile, file, here .. "/no/a" },
        { moveError("Source " .. here .. " is a folder"), AsyncFiles.moveToUniquelyNamedFile, here, file },
        { { copyError = "Unable to copy file.", platformError = "Hard link is not implemented on Windows yet." },
            AsyncFiles.copyToUniquelyNamedFile, file, file, true },
        { saveError "No data to save", AsyncFiles.saveToFile, "text", file },
        { saveError "Invalid Destination path to save the file", AsyncFiles.saveToUniquelyNamedFile, data, "" },
        { saveError("Cannot save file at path " .. here .. " because Is a directory"), AsyncFiles.saveToFile, data, here },
        { "QFAsyncDigest.digestFile: Unable to open file.", AsyncDigests.digestFile, here, "MD5" },
        { "QFAsyncDigest.digestFile: Unable to read file.", AsyncDigests.digestFile, "/proc/self/mem", "MD5" },
        { 'QFAsyncDigest.digestFile: Unsupported digest algorithm "md5".', AsyncDigests.digestFile, file, "MD5", "md5" },
        { 'QFAsyncDigest.digestData: Unsupported digest algorithm "HMAC".', AsyncDigests.digestData, data, "HMAC" },
        { "QFAsyncDigest.digestData: No data to digest.", AsyncDigests.digestData, "text", "MD5" },
    } do
        Check.equal(Check.collect(unpack(case, 2)), { { "error", case[1] } })
    end
    Check.raises("callback arg was not a function", AsyncFiles.readFile, file)
    Check.raises("bad argument #3", AsyncFiles.moveFile, print, file)
end)

return Tests
