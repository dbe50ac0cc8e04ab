-- The store behind KSPrefsImp. This host's lasts as long as the process.

local values = {}

return {
    fromNativeCodeGetValue = function(key) return values[key] end,
    fromNativeCodeSetValue = function(key, value) values[key] = value end,
}
