-- A worker that uses the services when asked, and keeps the external messages that it gets.

local Check = require "Check"

local messages = {}
require("QFCurrentThread").registerExternalMessageDispatchHandler(function(...) table.insert(messages, { ... }) end)

local function takeMessages()
    local taken = messages
    messages = {}
    return taken
end

Check.serve { getValue = require("KSPrefsImp").getValue, takeMessages = takeMessages }
