-- Relays the toolkit's analytics events to the application.

local DvnTrackedDataBroadcaster = require "DvnTrackedDataBroadcaster"
local KSStringUtils = require "KSStringUtils"
local log = require("QFLogger").named("QFAnalyticsImp")

local kLongestValue = 512

local function detailsOf(event)
    local details = {}
    for key, value in pairs(event) do
        if type(value) == "string" and #value > kLongestValue then
            log:info("the value of %s is cut to %d bytes", tostring(key), kLongestValue)
            value = KSStringUtils.truncate(value, kLongestValue)
        end
        details[key] = value
    end
    return details
end

local QFAnalyticsImp = {}

function QFAnalyticsImp.trackAction()
    log:info("QFAnalyticsImp.trackAction is unimplemented in Drevin")
end

function QFAnalyticsImp.trackEvent(event)
    local function field(name) return event[name] or "Unknown" end
    DvnTrackedDataBroadcaster.broadcast("QFAnalytics", {
        category = "QuendalFoundation",
        subcategory = field "event.workflow",
        group = field "event.subcategory" .. ":" .. field "event.type",
        details = detailsOf(event),
    })
end

return QFAnalyticsImp
