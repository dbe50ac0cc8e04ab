-- A worker that shares a cache file with others. It prints the key of each store that succeeded.

local KSData = require "KSDataImp"
local openCache = require("KSDataCacheServiceImp").openCache

local function churn(path, name)
    local cache
    repeat cache = openCache(path, 0, true) until cache -- like a store, it fails when the others keep the file busy
    for round = 1, math.huge do
        local key = ("%s-%06d"):format(name, round)
        if cache:store(key, KSData.make(key:rep(500))) then
            io.stdout:write("stored " .. key .. "\n")
            io.stdout:flush()
            assert(tostring(cache:fetch(key)) == key:rep(500))
            assert(cache:enumerateKeys(("%s-%06d"):format(name, round - 1), 1)[1] == key)
        end
        if round % 10 == 0 then cache:vacuum() end
        -- Now and then it stands back, or the others would hardly ever get the file.
        if round % 5 == 0 then os.execute("sleep 0.05") end
    end
end

return { initMessageProcessor = function() require("Check").serve { churn = churn } end }
