-- qfhost cache_churn.lua PATH: three processors use one cache file until the process is killed.

local host = require "HxHost"
local names = {} -- of the workers, by their requests
require("QFCurrentThread").registerResponseDispatchHandler(function(ended, _, _, message)
    for request, name in pairs(names) do
        if request:getRawRequestRef() == ended then print(name .. " failed: " .. tostring(message)) end
    end
    host.exit(1)
end)
for _, name in ipairs { "a", "b", "c" } do
    local worker = require("QFMessagingProcessor").createForId("CacheWorker.lua :: " .. name)
    names[require("QFMessagingRequest").create(worker, "churn", host.args[1], name)] = name
end
host.stayAlive()
