-- System notifications for the host's main thread, relayed from the processor that receives them.

local HxMessageProcessor = require "HxMessageProcessor"
local Rx = require "Rx"
local HxShutdown = import "HxShutdown"

local kShutdownOrder = 947

local processor = HxMessageProcessor.start("HxKSSystemNotificationsImp.lua")
local relays = {}

local Notifications = {}

--- The observable of the notifications of that name. All its subscribers share one request.
function Notifications.notificationStreamE(name)
    if not relays[name] then
        local stream = Rx.Subject.create()
        relays[name] = { stream = stream }
        if processor then
            relays[name].request = processor:requestE("notificationStreamE", name):subscribe(stream)
        else
            stream:onCompleted()
        end
    end
    return relays[name].stream
end

--- Calls `fn` with the values of each notification, until the result is disposed.
function Notifications.onNotificationDo(name, fn)
    return Notifications.notificationStreamE(name):subscribe(fn)
end

--- The same, but at most for as long as `owner` lives. If `fn` refers to the owner, that is for ever.
function Notifications.ownedOnNotificationDo(name, owner, fn)
    local weakly = setmetatable({ owner = owner }, { __mode = "v" })
    local subscription
    subscription = Notifications.onNotificationDo(name, function(...)
        if weakly.owner == nil then return subscription:dispose() end
        fn(...)
    end)
    return subscription
end

function Notifications.applicationWillTerminate()
    if not processor then return end
    processor:close()
    processor = nil

    local ending = relays
    relays = {}
    for _, relay in pairs(ending) do
        relay.request:dispose()
        relay.stream:onCompleted()
    end
end

HxShutdown.addListener("HxKSSystemNotifications", kShutdownOrder, Notifications.applicationWillTerminate)

return Notifications
