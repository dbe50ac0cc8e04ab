local HxToolkitLoader = {}

--- The file as a function whose globals are `environment`. Nothing without such a file; nil and a message when it does
--- not compile.
function HxToolkitLoader.loadChunk(path, environment)
    local file = io.open(path)
    if not file then return nil end
    file:close()
    local chunk, problem = loadfile(path)
    return chunk and setfenv(chunk, environment), problem
end

return HxToolkitLoader
