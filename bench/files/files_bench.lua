-- Digests, copies and walks beside the system's own tools. Everything is read from the page cache.

local AsyncDigests = require "QFAsyncDigestImp"
local Bench = require "Bench"
local Check = require "Check"
local Files = require "QFFileUtilsImp"
local Walker = require "QFFolderWalkerImp"
local host = require "HxHost"

local kMegabyte = 1024 * 1024
local kLargeFileMegabytes = 512
local kRuns = 5

local folder = Check.tempFolder()
local large = folder .. "/large"
Check.output("sh", "-c", 'head -c "$1"M /dev/urandom >"$0" && sync "$0"', large, kLargeFileMegabytes)

local function seconds(work)
    local start = Bench.now()
    work()
    return Bench.now() - start
end

--- The ratio of the best times. The two take turns, so that a busy spell slows both.
local function ratio(ours, theirs, tidy)
    local best = { math.huge, math.huge }
    for _ = 1, kRuns do
        for i, work in ipairs { ours, theirs } do
            best[i] = math.min(best[i], seconds(work))
            if tidy then tidy() end
        end
    end
    return best[1] / best[2]
end

local function measureDigest()
    local routine, observable = coroutine.running(), nil
    local function digest()
        observable = AsyncDigests.digestFile(function(kind, value)
            assert(kind ~= "error", value)
            if kind == "done" then assert(coroutine.resume(routine)) end
        end, large, "SHA256")
        coroutine.yield()
    end
    local before = Bench.peakResidentBytes()
    Bench.atMost("digestFile, SHA-256 of 512 MB: time / openssl dgst",
        ratio(digest, function() Check.output("openssl", "dgst", "-sha256", large) end), 1.1)
    Bench.atMost("digestFile, SHA-256 of 512 MB: growth of peak memory, MB",
        (Bench.peakResidentBytes() - before) / kMegabyte, 32)
    observable:close()
end

local function measureCopy()
    local copy = folder .. "/copy"
    Bench.atMost("copy of 512 MB: time / cp", ratio(
        function() Files.copy(large, copy) end,
        function() Check.output("cp", large, copy) end,
        function() Files.delete(copy) end), 1.2)
end

local function makeTree(top, entries)
    for album = 1, entries / 100 do
        local path = ("%s/album-%d"):format(top, album)
        Files.mkdir(path)
        for photo = 1, 99 do Check.writeFile(("%s/photo-%d.jpg"):format(path, photo), "") end
    end
    return function()
        local count = 0
        for _ in Walker.next, Walker.create(top, true) do count = count + 1 end
        assert(count == entries)
    end
end

local function measureWalker()
    local walkSmall, walkLarge = makeTree(folder .. "/small", 25000), makeTree(folder .. "/tree", 100000)
    Bench.atMost("walker, 100,000 entries: time / find",
        ratio(walkLarge, function() Check.output("sh", "-c", 'find "$0" >/dev/null', folder .. "/tree") end), 2)
    Bench.atMost("walker: time for each entry at 100,000 / at 25,000", ratio(walkLarge, walkSmall) / 4, 1.5)
end

host.stayAlive()
coroutine.wrap(function()
    measureCopy()
    measureWalker()
    measureDigest()
    Files.delete(folder)
    host.exit(0)
end)()
