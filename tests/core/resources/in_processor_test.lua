local Check = require "Check"

local Tests = {}

function Tests.testManifest()
    local Info = require "Info"
    local count = 0
    for _ in pairs(Info.HxExports) do
        count = count + 1
    end
    Check.equal({ count, Info.HxExports.KSData, Info.HxExports.QFIndexStore }, { 160, "KSData.lua", "QFIndexStore" })
    Check.equal(Info.HxToolkitIdentifier, "com.vexor.quendalfoundation")
end

Tests.testSchedulerRunsOnPulses = Check.async(function()
    Check.raises("HxRxMainThreadScheduler is only allowed on the main thread", require, "HxRxMainThreadScheduler")
    assert(require "HxQFRxScheduler" == require "QFRxSchedulerImp")
    local scheduler, inbox = require("HxQFRxScheduler").sharedScheduler(), Check.inbox()
    scheduler:schedule(function() inbox.put("never") end, 1000)
    scheduler:schedule(function() inbox.put("first") end)
    scheduler:schedule(function() inbox.put("second") end, 0.01)
    Check.equal({ inbox:next(), inbox:next() }, { "first", "second" })
end)

return Tests
