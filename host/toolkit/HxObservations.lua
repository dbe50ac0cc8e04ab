-- Tables that tell of changes to their fields.

local HxObservations = {}

--- A table with the fields of `values`, which it takes over.
function HxObservations.makeObservable(values)
    local observersOfKey = {}
    return setmetatable({}, {
        observersOfKey = observersOfKey,
        __index = values,
        __newindex = function(_, key, value)
            if values[key] == value then return end
            values[key] = value
            -- A copy, because an observer may add or remove others.
            for _, fn in pairs(require("HxTableUtils").shallowCopy(observersOfKey[key] or {})) do
                fn(value)
            end
        end,
    })
end

--- Calls `fn(value)` after each change. An owner has one function for each key.
function HxObservations.addObserver(observed, key, owner, fn)
    local observersOfKey = getmetatable(observed).observersOfKey
    observersOfKey[key] = observersOfKey[key] or {}
    observersOfKey[key][owner] = fn
end

function HxObservations.removeObserver(observed, key, owner)
    HxObservations.addObserver(observed, key, owner, nil)
end

return HxObservations
