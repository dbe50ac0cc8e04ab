local Check = require "Check"
local Files = require "QFFileUtilsImp"
local Walker = require "QFFolderWalkerImp"
local Tests = {}

--- A new folder, filled by a shell script that runs in it. Gives its path with a separator.
local function folderWith(t, script)
    local folder = Check.tempFolder(t)
    Check.output("sh", "-ec", 'cd "$0"; ' .. script, folder)
    return folder .. "/"
end

local function listing(folder)
    return Check.output("sh", "-c", [[cd "$0"; find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort | paste -sd ' ']], folder)
end

function Tests.testWhatIsAtAPath(t)
    local here = folderWith(t, "mkdir d e; touch d/.hidden f; ln -s d toFolder; ln -s none dangling")
    for name, kind in pairs {
        d = "directory", ["d\\"] = "directory", toFolder = "directory",
        f = "file", ["f\\/"] = "file", dangling = "file",
        F = false, ["*"] = false,
    } do
        Check.equal(Files.exists(here .. name), kind, name)
    end
    Check.equal({ Files.exists("\\"), Files.exists(""), Files.empty(here .. "d"), Files.empty(here .. "e") },
        { "directory", false, false, true })
    Check.raises("No directory exists at the given path.", Files.empty, here .. "none")
    Check.raises("A file exists at the given path, not a directory.", Files.empty, here .. "f")
end

function Tests.testCopyKeepsModeAndTimeAndReplacesOnlyWhenTold(t)
    local here = folderWith(t, "printf new >a; chmod 640 a; touch -d @1000000000.5 a; printf longer >b; ln a twin; mkfifo p")
    Check.raises("Unable to copy file.", Files.copy, here .. "a", here .. "b", "true")
    for _, case in ipairs { { "a", "a" }, { "a", "twin" }, { "none", "b" }, { "", "b" }, { "p", "b" }, { "a", "p" } } do
        Check.raises("Unable to copy file.", Files.copy, here .. case[1], here .. case[2], true)
    end
    Check.equal({ Check.readFile(here .. "a"), Check.readFile(here .. "b") }, { "new", "longer" })
    Files.copy(here .. "a", here .. "b", true)
    Check.equal(Check.output("stat", "-c", "%s %a %.1Y", here .. "b"), "3 640 1000000000.5")
end

function Tests.testMoveNeverReplaces(t)
    local here = folderWith(t, "mkdir -p d x/y; touch a b c x/y/z")
    Check.raises("Unable to move file.", Files.move, here .. "a", here .. "b")
    Check.raises("Unable to move file.", Files.move, here .. "a", { folder = here, filename = "b" })
    Check.raises("Unable to move file.", Files.move, here .. "x", here .. "d")
    Check.raises("Unable to move file.", Files.move, here .. "x", here .. "x/y/x")
    Check.raises("bad argument", Files.move, here .. "a", {})
    Files.move(here .. "x\\y/z", { folder = here .. "d\\" })
    Files.move(here .. "c", { folder = here .. "d", filename = "x" })
    Files.move(here .. "x", here .. "w")
    Check.equal(listing(here), "a b d d/z dx w w/y")
end

function Tests.testFreeNames(t)
    local here = folderWith(t, "touch a.jpg a-2.jpg; printf pixels >s; ln -s none a-4.jpg")
    local source, wanted = here .. "s", here .. "a.jpg"
    Check.equal(Files.ensureFileNameIsUnique(wanted), here .. "a-3.jpg")
    Check.equal(Files.copyToUniquelyNamedFile(source, wanted), here .. "a-3.jpg")
    Check.equal(Files.moveToUniquelyNamedFile(source, wanted), here .. "a-5.jpg")
    Check.equal(Check.readFile(here .. "a-3.jpg") .. Check.readFile(here .. "a-5.jpg"), "pixelspixels")

    local copy, move = Files.copyToUniquelyNamedFile, Files.moveToUniquelyNamedFile
    Check.raises("Unable to copy file. Hard link is not implemented on Windows yet.", copy, wanted, wanted, true)
    Check.raises("Unable to copy file. Source doesn't exist: " .. source, copy, source, wanted)
    Check.raises("Unable to copy file. Error: 2", copy, wanted, here .. "no/a")
    Check.raises("Unable to move file. Unable to move file. Source doesn't exist: " .. source, move, source, wanted)
    Check.raises("Unable to move file. Source " .. here .. " is a folder", move, here, wanted)
    Check.raises("Could not create a unique path.", Files.ensureFileNameIsUnique, "")
end

function Tests.testDeleteAndSizeNeverLeaveTheirTree(t)
    local here = folderWith(t, [[
        mkdir -p keep tree/sub 'tree/..\keep'; printf 1234567 >keep/photo; printf 123 >tree/a; printf 12 >tree/sub/b
        ln -s ../../keep tree/sub/out; ln -s ../keep/photo tree/file; ln -s . tree/cycle; ln -s keep link]])
    Check.equal({ Files.calculatePathSize(here .. "tree"), Files.calculatePathSize(here .. "tree/a") }, { 5, 3 })
    Check.equal(Files.calculatePathSize(here .. "none"), 0)
    Files.delete(here .. "keep\\*")
    Check.raises("Unable to delete file.", Files.delete, here .. "keep/.")
    Check.raises("Unable to delete file.", Files.delete, here .. "tree/..")
    Files.delete(here .. "link/")
    Files.delete(here .. "tree", true)
    Check.equal(listing(here), "keep keep/photo")
end

function Tests.testMkdir(t)
    local here = folderWith(t, "touch f")
    Files.mkdir(here .. "x\\a/b \\\\c/")
    Files.mkdir(here .. "x")
    Check.equal(listing(here), "f x x/a x/a/b  x/a/b /c")
    Check.raises("Unable to create directory " .. here .. "f. File exists at this location", Files.mkdir, here .. "f")
    Check.raises("Failed to create directory: " .. here .. "f/a", Files.mkdir, here .. "f/a")
    Check.raises("Failed to create directory: ", Files.mkdir, "")

    local script = Check.writeFile(here .. "script.lua", [[require("QFFileUtilsImp").mkdir("relative/b")]])
    Check.output("env", "-C", here, os.getenv("QFHOST"), script)
    Check.equal(Files.exists(here .. "relative/b"), "directory")
end

function Tests.testTextFiles(t)
    local here = folderWith(t, "true")
    local text = "\239\187\191a\n\0\255\r\nb\r"
    Files.saveToFile(here .. "a", text)
    Check.equal(Check.readFile(here .. "a"), "\239\187\191a\r\n\0\255\r\r\nb\r")
    Check.equal(Files.getFileContents(here .. "a"), text)
    Check.equal({ Files.getFileContents(here .. "none"), Files.getFileContents(here) }, { "", "" })
    Check.raises("Cannot save file at path " .. here .. "no/a because No such file", Files.saveToFile, here .. "no/a", "")
end

function Tests.testDatesAreReadAsLocalTime(t)
    local here = folderWith(t, "printf 12345 >a")
    local script = Check.writeFile(here .. "script.lua", [[
        local Files, path = require "QFFileUtilsImp", require("HxHost").args[1]
        Files.setFileAttributes(path, { fileModificationDate = require("HxHost").args[2] })
        local found = Files.fileAttributes(path)
        print(found.fileModificationDate .. " " .. found.fileModificationDateTimezoneOffset)]])
    for _, case in ipairs {
        { "UTC", "1969-12-31T23:59:59", "-978307201 0" },
        { "Asia/Kolkata", "2001-1-1T05:30:00.5Z", "0 19800" },
        { "America/New_York", "2001-07-01T00:00:00+02:00", 181 * 86400 + 14400 .. " -14400" },
    } do
        Check.equal(Check.output("env", "TZ=" .. case[1], os.getenv("QFHOST"), script, here .. "a", case[2]), case[3])
    end
end

function Tests.testAttributes(t)
    local here = folderWith(t, "printf 12345 >a; touch -d @978307200.25 a")
    local path = here .. "a"
    for _, text in ipairs {
        "2015/06/01", "2015-06-01T12:30", "2015-02-30T00:00:00", "67551-06-01T00:00:00", "1600-06-01T00:00:00",
        "2015-06-01T12:30:65541", "2015-06-01T12:30:60", "2015-06-01T-0:30:00", "2015-06-01T12:30:4294967301",
    } do
        Check.raises("Cannot parse fileCreationDate " .. text, Files.setFileAttributes, path,
            { fileCreationDate = text, fileModificationDate = "2015-06-01T12:30:00" })
    end
    Check.raises("Invalid type for fileModificationDate. Expected a string, but got 3", Files.setFileAttributes, path,
        { fileModificationDate = 5 })
    Check.raises("Cannot open file " .. here, Files.setFileAttributes, here, {})
    Files.setFileAttributes(path, {})

    local found = Files.fileAttributes(path)
    Check.equal({ found.fileSize, found.fileModificationDate, Files.fileAttributes(here).fileSize }, { 5, 0.25, 0 })
    Check.equal(Files.fileAttributes(here .. "none"), {})
end

function Tests.testTheWalkerGoesLevelByLevelAndListsLate(t)
    local here = folderWith(t, "mkdir -p b/c; ln -s .. b/c/up")
    local walker = Walker.create(here, true)
    Check.writeFile(here .. "b/c/late", "")
    Check.equal({ Walker.next(walker), Walker.next(walker) }, { here .. "\\b", here .. "\\b\\c" })
    local last = { Walker.next(walker), Walker.next(walker), Walker.next(walker) }
    table.sort(last)
    Check.equal(last, { here .. "\\b\\c\\late", here .. "\\b\\c\\up" })

    walker = Walker.create(here, true)
    Check.equal(Check.pack(Walker.nextFile(walker), Walker.nextFile(walker)), { here .. "\\b\\c\\late", n = 2 })
    walker = Walker.create(here, true)
    walker:close()
    for _, idle in ipairs { walker, Walker.create("", true), Walker.create(here .. "b/c/late", true) } do
        Check.equal(Walker.next(idle), nil)
    end
    Check.raises("hidden file enumerations not yet supported", Walker.create, here)
    Check.raises("Wrong number of arguments to KSDirectoryEnumerator create_L", Walker.create, here, true, 1)
end

return Tests
