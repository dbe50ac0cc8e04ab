local Check = require "Check"
local Prefs = require "KSPrefsImp"

local Tests = {}

Tests.testChangesAreSharedAndAnnouncedOnceWatched = Check.async(function()
    local other = Check.worker("Diagnosed.lua")
    for _, value in ipairs { 1.5, false, "zero\0inside" } do
        Prefs.setValue("key", value)
        Check.equal(Check.call(other, "getValue", "key"), value)
    end
    Prefs.startWatchingPrefs()
    Prefs.startWatchingPrefs()
    Check.raises("prefs values must be scalar types only (boolean, number, string)", Prefs.setValue, "key", {})
    Check.raises("bad argument #1 to 'setValue' (string expected, got nil)", function() Prefs.setValue(nil, "no key") end)
    Check.equal(Prefs.getValue("key"), "zero\0inside")
    Check.equal(Check.call(other, "takeMessages"), {})

    Prefs.setValue("key", nil)
    Check.equal(Check.call(other, "takeMessages"), { { "KSPrefsImp_userDefaultsDidChange" } })
    Check.equal(Check.pack(Prefs.getValue("key")), { n = 1 })
end)

function Tests.testKeysAreWholeStrings()
    Prefs.setValue("a\0b", 1)
    Prefs.setValue(7, "seven")
    Check.equal(Check.pack(Prefs.getValue("a"), Prefs.getValue("a\0b"), Prefs.getValue("7")),
        { n = 3, [2] = 1, [3] = "seven" })
    for _, key in ipairs { {}, true, print } do
        local problem = "(string expected, got " .. type(key) .. ")"
        Check.raises("bad argument #1 to 'getValue' " .. problem, function() Prefs.getValue(key) end)
        Check.raises("bad argument #1 to 'setValue' " .. problem, function() Prefs.setValue(key, 1) end)
    end
end

function Tests.testFaultyStores(t)
    local folder = Check.tempFolder(t)
    local script = Check.writeFile(folder .. "/script.lua", [[
        local Prefs = require "KSPrefsImp"
        print(select(2, pcall(Prefs.getValue, "key")), select(2, pcall(Prefs.setValue, "key", 1)))]])
    local unavailable = "getValue_L failed to load prefs support\tsetValue_L failed to load prefs support"
    for store, expected in pairs {
        ["error 'broken'"] = unavailable,
        ["return { fromNativeCodeGetValue = print }"] = unavailable,
        ["return { fromNativeCodeGetValue = error, fromNativeCodeSetValue = type }"] = "getValue call failed to retrieve prefs",
        ["return { fromNativeCodeGetValue = type, fromNativeCodeSetValue = error }"] = "string\tsetValue call failed to store prefs",
        ["return { fromNativeCodeGetValue = function() return {} end, fromNativeCodeSetValue = type }"] = "nil",
    } do
        Check.writeFile(folder .. "/KSPrefsImpLua.lua", store)
        Check.equal(Check.output(os.getenv("QFHOST"), script), expected, store)
    end
end

return Tests
