-- Lets `require` in a host universe find the namespaces' Lua files inside the host's bundle.

local HxToolkit = require "HxToolkit"
local HxToolkitLoader = require "HxToolkitLoader"
local CvPathUtils = require "CvPathUtils"
local HxTableUtils = import "HxTableUtils"
local log = import("CvLogger").named("HxQFCodeLoader")

local kSources = "imported/vexor/quendalfoundation/"

-- In the order of the search. A namespace's tests share its folder.
local kNamespaces = {
    { folder = kSources .. "core", "QFCore", "QFCoreTests" },
    { folder = kSources .. "sqlite", "QFSQLite", "QFSQLiteTests" },
    { folder = kSources .. "web", "QFWeb", "QFWebTests" },
    { folder = kSources .. "imaging", "QFImaging", "QFImagingTests" },
    { folder = kSources .. "ix_client", "QFIxClient", "QFIxClientTests" },
    { folder = kSources .. "rtmfp", "QFRtmfp" },
    { folder = kSources .. "corvantis", "CorvantisModels", "CorvantisModelsTests" },
    { folder = "toolkits/qf_sync", "HxQFBridge" },
}

local kIsWindows = package.config:sub(1, 1) == "\\"

-- Where a finished build keeps the namespace's chunks.
local function packagedLocation(bundle, namespace)
    if kIsWindows then return CvPathUtils.child(CvPathUtils.parent(bundle), namespace .. ".dll") end
    return CvPathUtils.child(bundle, "Versions/Current/Frameworks/" .. namespace .. ".framework/Resources")
end

local function sourceFolders(bundle)
    local folders = {}
    for i, group in ipairs(kNamespaces) do
        folders[i] = CvPathUtils.child(bundle, group.folder)
    end
    return folders
end

local function withPackagedLocations(folders, bundle)
    local locations = HxTableUtils.shallowCopy(folders)
    if not kIsWindows then table.insert(locations, CvPathUtils.child(bundle, "Resources")) end
    for _, group in ipairs(kNamespaces) do
        for _, namespace in ipairs(group) do
            table.insert(locations, packagedLocation(bundle, namespace))
        end
    end
    return locations
end

local function findInBundle(name)
    local file = name:gsub("%.", "/") .. ".lua"
    local bundle = HxToolkit.bundleFolder()
    for _, location in ipairs(withPackagedLocations(sourceFolders(bundle), bundle)) do
        local path = CvPathUtils.child(location, file)
        local chunk, problem = HxToolkitLoader.loadChunk(path, HxToolkit.environment())
        if chunk then return chunk end
        if problem then
            log:error("loadChunk FAIL for %s", path)
            error(problem, 0)
        end
    end
    log:trace("Failed to find %s in bundle", name)
end

local HxQFCodeLoader = {}

function HxQFCodeLoader.installQFCodeLoader()
    local defaultCvRequire = require

    function require(name)
        if type(name) ~= "string" then return defaultCvRequire(name) end
        log:trace("Trying to load namespace %s", name)
        if package.loaded[name] then
            log:trace("Using cached namespace %s", name)
            -- The entry may be only the mark of a module that is still loading, which `require` knows best.
            return defaultCvRequire(name)
        end

        local chunk = findInBundle(name)
        if not chunk then
            log:trace("using defaultCvRequire for namespace '%s'", name)
            return defaultCvRequire(name)
        end

        local module = chunk(name)
        if module == nil then module = package.loaded[name] or true end
        log:trace("Caching namespace %s with %s", name, tostring(module))
        package.loaded[name] = module
        return module
    end
end

return HxQFCodeLoader
