-- Each built-in chunk does its job in the main universe.

local Check = require "Check"
local HxMessageProcessor = require "HxQFWorkerThread"

local Tests = {}

local function firstAnswer(observable)
    local inbox = Check.inbox()
    observable:subscribe(function(...) inbox.put("data", ...) end, function(...) inbox.put("error", ...) end)
    return inbox:next()
end

function Tests.testCodeBridgeLeavesTheHostsLoader()
    Check.equal({ package.path, QFCore_resourceLoader }, { "" })
    Check.equal(require("Info").VERSION.build, require("QFCapabilitiesImp").getCapability("QFHttpClient_Build"))
end

function Tests.testCodeLoaderSearchesTheBundleFirst(t)
    local bundle, HxToolkit = Check.tempFolder(t), require "HxToolkit"
    for folder, files in pairs {
        ["imported/vexor/quendalfoundation/web"] = { InSources = "runs = runs + 1 return ...", Faulty = ")" },
        ["Resources"] = { InSources = "return 'hidden'", CvQFBinaryDownloadIOImp = "" },
        ["Versions/Current/Frameworks/QFRtmfp.framework/Resources"] = { InFramework = "return runs" },
    } do
        Check.output("mkdir", "-p", bundle .. "/" .. folder)
        for name, source in pairs(files) do
            Check.writeFile(bundle .. "/" .. folder .. "/" .. name .. ".lua", source)
        end
    end
    local environment, before = { runs = 0 }, { HxToolkit.bundleFolder, HxToolkit.environment }
    HxToolkit.bundleFolder, HxToolkit.environment = function() return bundle end, function() return environment end

    Check.equal({ require "InSources", require "InSources", require "InFramework" }, { "InSources", "InSources", 1 })
    Check.equal(require "CvQFBinaryDownloadIOImp", true)
    Check.raises("Faulty.lua:1:", require, "Faulty")
    Check.raises("module 'Nowhere' not found", require, "Nowhere")
    HxToolkit.bundleFolder, HxToolkit.environment = unpack(before)
end

function Tests.testRxBridge()
    local HxRxBridge, seen = require "HxRxBridge", {}
    local observed = require("HxObservations").makeObservable { size = 1, action = print }
    local function note(value) table.insert(seen, value) end
    local subscription = HxRxBridge.fromHxObservation(observed, "size"):subscribe(note)
    HxRxBridge.fromHxObservation(observed, "action"):subscribe(note)
    observed.size = 2
    subscription:dispose()
    observed.size, observed.action = 3, false
    Check.equal(seen, { 1, 2, false })
    Check.raises("observed must not be nil or false", HxRxBridge.fromHxObservation, nil, "size")
    Check.raises("condition must not be nil or false", HxRxBridge.fromHxObservation, observed)
end

Tests.testScheduler = Check.async(function()
    assert(require "HxQFRxScheduler" == require "HxRxMainThreadScheduler")
    local scheduler, inbox = require("HxQFRxScheduler").sharedScheduler(), Check.inbox()
    Check.raises("Can only register one pulse handler", scheduler.registerPulseHandler, scheduler, print)
    scheduler:schedule(function() inbox.put("never") end, math.huge)
    scheduler:schedule(function() inbox.put("disposed") end):dispose()
    scheduler:schedule(function() inbox.put("first") end)
    scheduler:schedule(function() inbox.put("second") end, 0.01)
    Check.equal({ inbox:next(), inbox:next() }, { "first", "second" })
end)

Tests.testIdleWaitsForEverythingElse = Check.async(function()
    local HxQFIdle, inbox = require "HxQFIdle", Check.inbox()
    HxQFIdle.onIdleDo(function() inbox.put("idle") end)
    HxQFIdle.doLater(function() inbox.put("later") end)
    HxQFIdle.doASAP(function() HxQFIdle.asapP():onResult(inbox.put) end)
    Check.equal({ inbox:next() }, { "data", true })
    Check.equal({ inbox:next(), inbox:next() }, { "idle", "later" })
    Check.raises("HxQFIdle.onIdleP is not implemented", HxQFIdle.onIdleP)
end)

Tests.testTimer = Check.async(function()
    local HxQFTimer, inbox = require "HxQFTimer", Check.inbox()
    local now = require("KSDateImp").timeNowForAnimation
    local start = now()
    HxQFTimer.afterDelayDo(0.07, inbox.put)
    inbox:next()
    assert(now() - start >= 0.07)
    -- Two calls can straddle a tick, but not every time.
    repeat until HxQFTimer.afterDelayP(100) == HxQFTimer.afterDelayP(100.0001)
    Check.raises("HxQFTimer.afterDelayP: delay must be a non-negative number", HxQFTimer.afterDelayP, -1)
    Check.raises("HxQFTimer.afterDelayDo: delay must be a positive number", HxQFTimer.afterDelayDo, 0, print)
    Check.raises("callable", HxQFTimer.afterDelayDo, 1, "no function")
end)

Tests.testNotificationsAreRelayedFromTheirProcessor = Check.async(function(t)
    local Notifications, inbox = require "HxKSSystemNotifications", Check.inbox()
    local source = HxMessageProcessor.start("HxKSSystemNotificationsImp.lua")
    t:attachOwned(source)
    assert(Notifications.notificationStreamE("wake") == Notifications.notificationStreamE("wake"))
    Notifications.ownedOnNotificationDo("wake", {}, function() inbox.put("the owner is gone") end)
    Notifications.ownedOnNotificationDo("wake", t, inbox.put)
    Notifications.notificationStreamE("sleep"):subscribe(inbox.put, nil, function() inbox.put("completed") end)
    collectgarbage()

    firstAnswer(source:requestE("post", "wake", "early", 7))
    Check.equal({ inbox:next() }, { "early", 7 })
    Notifications.applicationWillTerminate()
    Check.equal({ inbox:next(), #inbox }, { "completed", 0 })
end)

Tests.testDownloadIsSavedAndThenFound = Check.async(function(t)
    local folder, processor = Check.tempFolder(t), HxMessageProcessor.start("CvQFBinaryDownloadIOImp.lua")
    t:attachOwned(processor)
    local data = require("KSData").memoryMappedContentsOfFile(Check.writeFile(folder .. "/source", "pixels"))
    local function save(path) return firstAnswer(processor:requestE("saveBinary", folder .. path, data)) end

    Check.equal({ save "/new/photo.jpg" }, { "data", folder .. "/new/photo.jpg" })
    Check.equal(Check.readFile(select(2, save "/new/photo.jpg")), "pixels")
    Check.equal(save "/source/photo.jpg", "error")
    local list = { { "a", folder .. "/new/photo-2.jpg" }, { "b", folder }, { assetId = "c", path = folder .. "/none" } }
    Check.equal(select(2, firstAnswer(processor:requestE("getAssetIdFileExistsMap", list))),
        { a = true, b = false, c = false })
end)

function Tests.testProfileIndex()
    local profiles = require("ProfileDocStoreIndexDefinitions").indexStoreSchema.ixProfiles
    Check.equal(profiles.rowOf { _id = "f", value = { fileName = "n", href = "h" } },
        { fingerPrint = "f", fileName = "n", href = "h" })
    Check.equal(profiles.rowOf { _id = "f", value = { fileName = "n" } }, nil)
end

function Tests.testAnalyticsEventIsCutAndBroadcast()
    local heard
    require("DvnTrackedDataBroadcaster").addListener(function(...) heard = { ... } end)
    local event = { ["event.type"] = "click", long = ("€"):rep(200), fits = ("x"):rep(512) }
    require("QFAnalyticsImp").trackEvent(event)
    local details = { ["event.type"] = "click", long = ("€"):rep(170), fits = event.fits }
    Check.equal(heard, {
        "QFAnalytics",
        { category = "QuendalFoundation", subcategory = "Unknown", group = "Unknown:click", details = details },
    })
    Check.equal(#event.long, 600)
end

require "MainThreadTests"(Tests)
