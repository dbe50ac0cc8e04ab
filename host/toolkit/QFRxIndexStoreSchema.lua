-- A schema maps the name of each table to { create = its SQL, rowOf = function(document) }.

local function combine(...)
    local combined = {}
    for _, schema in ipairs { ... } do
        for name, definition in pairs(schema) do
            combined[name] = definition
        end
    end
    return combined
end

return { combine = combine }
