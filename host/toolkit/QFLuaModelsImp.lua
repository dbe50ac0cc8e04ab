-- Makes a model of the table that a model's function returned. The table may have:
--
--     start(self)                  called once `self.stub` can post
--     stop(self)                   called when either side has closed
--     events.NAME(self, ...)       the client's events
--     subModels.NAME(self, ...)    returns the table of a sub-model

local methods = {}

function methods:_bindToModelStub(stub)
    self.stub = stub
    if self.start then self:start() end
end

function methods:_closeLuaModel()
    if self.stop then self:stop() end
end

function methods:_receiveEvent(name, ...)
    local handler = self.events and self.events[name]
    if handler then handler(self, ...) end
end

function methods:_openModel(name, ...)
    local make = self.subModels and self.subModels[name]
    if not make then error("Submodel does not exist: " .. name, 0) end
    return make(self, ...)
end

--- With a wrapper, the model is what `wrapper(model, arguments...)` returns.
local function asModel(model, _, wrapper, ...)
    if wrapper then model = wrapper(model, ...) end
    for name, method in pairs(methods) do
        model[name] = method
    end
    return model
end

return { asModel = asModel }
