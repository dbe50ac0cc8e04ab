local Check = require "Check"
local Paths = require "KSPathUtilsImp"
local Tests = {}

function Tests.testABackslashOutranksASlash()
    for path, parts in pairs {
        ["a\\b/c"] = { "a", "b/c" },
        ["a/b/\255"] = { "a/b", "\255" },
        ["/a"] = { "", "a" },
        ["a\\"] = { "a", "" },
        ["a\0/b"] = { "", "a" },
    } do
        Check.equal({ Paths.parent(path), Paths.leafName(path) }, parts, path)
    end
    for _, case in ipairs { { "a/", "b", "a/\\b" }, { "a\\", "b", "a\\b" }, { "a\\", "\\b", "a\\\\b" }, { "", "b", "b" } } do
        Check.equal(Paths.child(case[1], case[2]), case[3])
    end
end

function Tests.testShortPathCreatesOnlyAMissingFile(t)
    local folder = Check.tempFolder(t)
    Check.equal(Check.readFile(Paths.shortPath(folder .. "/new")), "")
    Check.equal(Check.readFile(Paths.shortPath(Check.writeFile(folder .. "/old", "kept"))), "kept")
    Check.equal(Paths.shortPath(folder .. "\\no\\a"), folder .. "\\no\\a")
end

function Tests.testStandardFolders()
    Check.equal(Paths.getStandardFilePath("app"), Check.output("realpath", Paths.parent(os.getenv("QFHOST"))))
    Check.equal(Paths.getStandardFilePath("App"), "")
    Check.raises("bad argument #2", Paths.getStandardFilePath, "app", 1)
end

return Tests
