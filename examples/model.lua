-- Observes a model that another processor serves (Basket.lua), and sends it events.
--
--     scripts/run examples/model.lua

local HxHost = require "HxHost"
local QFMessagingProcessor = require "QFMessagingProcessor"
local QFModels = require "QFModels"

local observer = {}
function observer:onNext(total) print("total: " .. total) end
function observer:onError(text) print("error: " .. text) end
function observer:onCompleted()
    print("checked out")
    HxHost.exit()
end

local factory = QFModels.openFactory(QFMessagingProcessor.createForId(":lua:shop"))
local basket = factory:openModel("Basket", observer, 10)
basket:postEvent("add", 5)
basket:postEvent("add", "a pear")
basket:postEvent("add", 27)
basket:postEvent("checkOut")

-- A model lives as long as its observer table, and nothing else would refer to that once this script returns.
rawset(_G, "basketObserver", observer)
HxHost.stayAlive()
