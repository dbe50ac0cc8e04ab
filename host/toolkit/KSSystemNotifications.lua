-- The notifications of one processor. No system stands behind this host's: they come from `post`, which other
-- universes reach with the request "post".

local Rx = require "Rx"

local streams = {}

local KSSystemNotifications = {}

function KSSystemNotifications.notificationStreamE(name)
    streams[name] = streams[name] or Rx.Subject.create()
    return streams[name]
end

function KSSystemNotifications.post(name, ...)
    if streams[name] then streams[name]:onNext(...) end
end

require("QFRequestDispatcher").onMessageDo("post", KSSystemNotifications.post)

return KSSystemNotifications
