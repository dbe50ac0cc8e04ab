-- Promises of one result: ("data", value), ("error", message) or ("cancelled").

local Promise = {}
Promise.__index = Promise

function Promise:isPending()
    return self.kind == nil
end

--- Only the first result counts. An error in one callback is reported, and the others still run.
function Promise:resolve(kind, value)
    if not self:isPending() then return end
    local callbacks = self.callbacks
    self.kind, self.value, self.callbacks = kind, value, nil
    for _, callback in ipairs(callbacks) do
        local succeeded, message = xpcall(function() callback(kind, value) end, debug.traceback)
        if not succeeded then debug.print(message) end
    end
end

function Promise:cancel()
    self:resolve("cancelled")
end

--- Calls `callback(kind, value)` when there is a result, which may be at once.
function Promise:onResult(callback)
    if self:isPending() then
        table.insert(self.callbacks, callback)
    else
        callback(self.kind, self.value)
    end
end

return {
    new = function() return setmetatable({ callbacks = {} }, Promise) end,
    resolved = function(kind, value) return setmetatable({ kind = kind, value = value }, Promise) end,
}
