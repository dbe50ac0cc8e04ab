-- The processor behind HxKSSystemNotifications.

local KSSystemNotifications = require "KSSystemNotifications"
local QFRequestDispatcher = require "QFRequestDispatcher"

return {
    initMessageProcessor = function()
        QFRequestDispatcher.onMessageDo("notificationStreamE", KSSystemNotifications.notificationStreamE)
    end,
}
