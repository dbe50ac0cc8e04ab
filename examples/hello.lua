-- Starts a worker from a script, sends it a table and a blob, and prints its partial and final answers.

local host = require "HxHost"
local thread = require "QFCurrentThread"

local worker = require("QFMessagingProcessor").createForId("HelloWorker.lua")
local pixels = require("KSDataImp").make(("pixel"):rep(1000))

-- Collecting a request cancels it, so the handler keeps this one alive.
local request = require("QFMessagingRequest").create(worker, "describe", { title = "Harbour", rating = 5 }, pixels)

thread.registerResponseDispatchHandler(function(_, status, selector, text)
    print(("%-8s %-7s %s"):format(status or "partial", selector, text))
    if status then
        request:close()
        host.exit(selector == "error" and 1 or 0)
    end
end)

host.stayAlive()
