-- Calls of the DNS-SD module as straight-line code.

local Check = require "Check"
local native = require "QFBonjourImpRx_native"

local Discovery = {}

--- Runs an operation that must succeed, and gives its id if it has one.
function Discovery.succeed(operation, ...)
    local events = Check.collect(native[operation], ...)
    local id = events[2] and events[1][2].data
    local made = { "data", { success = true, code = 0, platform_code = 0, data = id } }
    Check.equal(events, id and { made, { "done" } } or { { "done" } }, operation)
    return id
end

function Discovery.fail(code, platformCode, operation, ...)
    Check.equal(Check.collect(native[operation], ...),
        { { "error", { success = false, code = code, platform_code = platformCode } } }, operation)
end

local function matches(event, wanted)
    for key, value in pairs(wanted) do
        if type(value) == "table" then
            if not (event[key] and matches(event[key], value)) then return false end
        elseif event[key] ~= value then
            return false
        end
    end
    return true
end

--- Starts listening, and gives a function that waits for an event with the given fields. An event may overtake the
--- result that names its id, so earlier ones count too.
function Discovery.listen()
    local inbox, heard = Check.observe(native.observable), {}
    return function(wanted)
        for i = 1, math.huge do
            heard[i] = heard[i] or select(2, inbox:next())
            if matches(heard[i], wanted) then return heard[i] end
        end
    end, heard
end

return Discovery
