-- Full volumes, work across volumes, and mount points. Runs in a mount namespace of its own.

local AsyncFiles = require "QFAsyncFileUtilsImp"
local Check = require "Check"
local Data = require "KSDataImp"
local Files = require "QFFileUtilsImp"
local Walker = require "QFFolderWalkerImp"
local Tests = {}

local kVolumeSize = 64 * 1024
local kTooMuch = ("0123456789"):rep(kVolumeSize)

--- Runs `body(here, volume)`: `here` is a new folder, and in it `volume` is a small file system.
local function withVolume(type, body)
    return Check.async(function(t)
        local here = Check.tempFolder()
        local volume = here .. "/my volume"
        Files.mkdir(volume)
        Check.output("mount", "-t", type, "-o", "size=" .. kVolumeSize, "none", volume)
        t:attachOwned { close = function() Check.run("umount", "--recursive", "--lazy", volume) end }
        body(here, volume)
    end)
end

local function openDescriptors()
    local count = 0
    for _ in Walker.next, Walker.create("/proc/self/fd", true) do count = count + 1 end
    return count
end

Tests.testOnAFullVolumeEverythingFailsCleanly = withVolume("tmpfs", function(here, volume)
    local source, data = Check.writeFile(here .. "/large", kTooMuch), Data.make(kTooMuch)
    local old, new = Check.writeFile(volume .. "/old", "precious"), volume .. "/new"
    Check.output("touch", "-d", "@1000000000", old)
    local descriptors, free = openDescriptors(), Files.fileSystemAttributes(volume).fileSystemFreeSize

    for _, target in ipairs { old, new } do
        Check.raises("Unable to copy file.", Files.copy, source, target, true)
        Check.raises("Unable to move file.", Files.move, source, target)
        Check.raises("Unable to copy file. Error: 28", Files.copyToUniquelyNamedFile, source, target)
        Check.raises("Unable to move file. Error: 28", Files.moveToUniquelyNamedFile, source, target)
        Check.raises("because No space left on device", Files.saveToFile, target, kTooMuch)
        Check.raises("because No space left on device", Data.saveToFile, data, target)
        Check.raises("because No space left on device", Data.saveToUniquelyNamedFile, data, target)
        for name, from in pairs {
            copyToUniquelyNamedFile = source, moveToUniquelyNamedFile = source, moveFile = source,
            saveToFile = data, saveToUniquelyNamedFile = data,
        } do
            Check.equal(Check.collect(AsyncFiles[name], from, target)[1][1], "error", name)
        end
    end
    Check.equal({ openDescriptors(), Files.fileSystemAttributes(volume).fileSystemFreeSize }, { descriptors, free })
    Check.equal({ Check.output("ls", volume), Check.readFile(old), Check.readFile(source) }, { "old", "precious", kTooMuch })
    Check.equal(Check.output("stat", "-c", "%Y", old), "1000000000")
end)

Tests.testAcrossVolumesAFileMovesButAFolderDoesNot = withVolume("tmpfs", function(here, volume)
    local source = Check.writeFile(here .. "/a", "pixels")
    Check.output("sh", "-ec", 'chmod 440 "$0"; touch -d @1000000000 "$0"', source)
    Check.writeFile(volume .. "/a", "another")
    local moved = Files.moveToUniquelyNamedFile(source, volume .. "/a")
    Check.equal({ moved, Check.readFile(moved), Files.exists(source) }, { volume .. "/a-2", "pixels", false })
    Check.equal(Check.output("stat", "-c", "%a %Y", moved), "440 1000000000")

    Files.mkdir(here .. "/folder")
    Check.raises("Unable to move file.", Files.move, here .. "/folder", volume .. "/folder")
    Check.output("mount", "-o", "remount,ro,bind", volume)
    Check.raises("Unable to move file. Error: 30", Files.moveToUniquelyNamedFile, moved, source)
    Check.equal({ Check.readFile(moved), Check.output("ls", here) }, { "pixels", "folder\nmy volume" })
end)

--- Moves a large new file, and runs the shell command `meddle` on it ($0) once the copy has begun. Says whether that
--- was done before the copy was complete.
local function moveWhile(meddle, source, target)
    local script = Check.writeFile(source .. ".lua", 'pcall(require("QFFileUtilsImp").move, unpack(require("HxHost").args))')
    return Check.output("sh", "-ec", [[
        rm -f "$0" "$1"; truncate -s 64M "$0"; touch -d @1000000000 "$0"
        "$QFHOST" "$2" "$0" "$1" &
        while [ ! -s "$1" ] && kill -0 $! 2>/dev/null; do :; done
        eval "$3"
        find "$1" -size -64M -printf early 2>/dev/null || true
        wait]], source, target, script, meddle) == "early"
end

Tests.testAMoveAcrossVolumesLosesNothingThatArrivesMeanwhile = withVolume("ramfs", function(here, volume)
    local source, target = here .. "/a", volume .. "/a"
    for _, meddle in ipairs { 'printf new 1<>"$0"', 'printf new >"$0~"; mv "$0~" "$0"' } do
        repeat until moveWhile(meddle, source, target)
        Check.equal(Check.output("head", "-c", "3", source), "new", meddle)
    end
end)

local kDates = { fileCreationDate = "1990-06-01T00:00:00", fileModificationDate = "2001-01-01T00:00:00" }

Tests.testMovesCarryTheCreationDateAndCopiesDoNot = withVolume("tmpfs", function(here, volume)
    -- A second mount of the same file system, which keeps attributes, is another volume to a rename.
    Files.mkdir(here .. "/elsewhere")
    Check.output("mount", "--bind", here .. "/elsewhere", volume)
    Files.setFileAttributes(Check.writeFile(here .. "/a", ""), kDates)
    Files.copy(here .. "/a", here .. "/copy")
    Files.move(here .. "/a", volume .. "/a")
    local moved = Files.fileAttributes(volume .. "/a")
    Check.equal(moved.fileCreationDate + moved.fileCreationDateTimezoneOffset, -3867 * 86400)
    assert(Files.fileAttributes(here .. "/copy").fileCreationDate > moved.fileCreationDate)
    Check.output("umount", volume)
end)

Tests.testWithoutAttributesOnlyTheModificationDateIsSet = withVolume("ramfs", function(_, volume)
    local path = Check.writeFile(volume .. "/a", "")
    Check.raises("Cannot set file info for file " .. path .. " because ", Files.setFileAttributes, path, kDates)
    local found = Files.fileAttributes(path)
    Check.equal(found.fileModificationDate + found.fileModificationDateTimezoneOffset, 0)
    Check.equal(found.fileCreationDate, found.fileModificationDate)
end)

Tests.testDeleteStopsAtMountPoints = withVolume("tmpfs", function(here, volume)
    Check.output("sh", "-ec", 'cd "$0"; mkdir -p photos tree/bound; touch photos/a; mount --bind photos tree/bound', volume)
    for _, path in ipairs { here, volume, volume .. "/tree", volume .. "/tree/bound" } do
        Check.raises("Unable to delete file.", Files.delete, path)
        Check.raises("Unable to delete file.", Files.delete, path .. "/.", false)
    end
    Check.equal(Files.exists(volume .. "/photos/a"), "file")
end)

Tests.testVolumeQueries = withVolume("tmpfs", function(here, volume)
    Check.writeFile(volume .. "/a", kTooMuch:sub(1, kVolumeSize / 2))
    Check.equal(Files.fileSystemAttributes(volume),
        { fileSystemSize = kVolumeSize, fileSystemFreeSize = kVolumeSize / 2, fileSystemNumber = kVolumeSize / 2 })
    Check.raises(here .. "/none because No such file or directory", Files.fileSystemAttributes, here .. "/none")

    Check.output("sh", "-ec", 'cd "$0"; mkdir part again; mount --bind part again', volume)
    local id = Files.getVolumeGuidForMountPoint(volume .. "\\")
    Check.equal({ Files.getVolumeMountPointFromGuid(id) }, { volume, false })
    Check.equal({ Files.getVolumeNameFromGuid(id), Files.getVolumeNameFromGuid(volume) }, { "", "" })
    Check.equal({ Files.getVolumeMountPointFromGuid(Files.getVolumeGuidForMountPoint("/")) }, { "/", false })
    for _, query in ipairs { "getVolumeGuidForMountPoint", "getVolumeMountPointFromGuid", "getVolumeNameFromGuid", "isCDROM" } do
        Check.equal({ Files[query](here) }, { false }, query)
    end
end)

Tests.testRemoteVolumesAndDiscs = withVolume("tmpfs", function(here, volume)
    -- Nobody may mount such things here, so the process is shown a mount table that has them.
    Files.mkdir(here .. "/disc/DCIM")
    Files.mkdir(here .. "/disc2")
    local mounts = Check.writeFile(volume .. "/mounts", table.concat({
        "1 1 8:1 / / rw - ext4 /dev/none rw",
        "2 1 0:50 / HERE/my\\040volume rw shared:1 - tmpfs covered rw",
        "3 2 0:51 / HERE/my\\040volume rw shared:2 master:3 - cifs //server/my\\040share rw",
        "4 1 11:0 / HERE/disc ro - iso9660 /dev/none ro",
    }, "\n"):gsub("HERE", here))
    local script = Check.writeFile(here .. "/script.lua", [[
        local Files, here = require "QFFileUtilsImp", require("HxHost").args[1]
        local name = Files.getVolumeGuidForMountPoint(here .. "/my volume")
        print(name, Files.getVolumeMountPointFromGuid(name))
        print(Files.isCDROM(here .. "/disc/DCIM"), Files.isCDROM(here .. "/disc2"))]])
    Check.equal(Check.output("sh", "-c", 'mount --bind "$0" /proc/$$/mountinfo && exec "$QFHOST" "$@"', mounts, script, here),
        "//server/my share\t" .. volume .. "/\ttrue\ntrue\tfalse")
end)

return Tests
