local HxTableUtils = {}

function HxTableUtils.shallowCopy(source)
    local copy = {}
    for key, value in pairs(source) do
        copy[key] = value
    end
    return copy
end

return HxTableUtils
