-- qfhost examples/download.lua URL FILE: downloads URL to FILE and shows the progress.

local Host = require "HxHost"
local Http = require "QFHttpClientImp_native"
local KSData = require "KSDataImp"

local url, path = Host.args[1], Host.args[2]
if not path then
    io.stderr:write("usage: download.lua URL FILE\n")
    Host.exit(2)
end

local function fail(message)
    io.stderr:write(message)
    Host.exit(1)
end

-- A request is heard only while its proxy lives, so the handler holds on to it.
local request
local on = {}

function on.header(head)
    if head.status_code ~= "200" then fail("The server answered " .. head.status_code .. ".\n") end
end

function on.progress(done, total)
    io.write(total > 0 and ("\r%3.0f%%"):format(100 * done / total) or ("\r%.0f bytes"):format(done))
    io.flush()
end

function on.data(body)
    local saved, message = pcall(KSData.saveToFile, body, path)
    if not saved then fail("\n" .. message .. "\n") end
    print(("\nSaved %.0f bytes."):format(KSData.length(body)))
    request:close()
    Host.exit(0)
end

on.error = fail

Http.registerCompletionHandler(function(_, kind, ...) on[kind](...) end)
request = Http.getOrPut(url, { sendProgress = 1, timeout = 30 })
Host.stayAlive()
