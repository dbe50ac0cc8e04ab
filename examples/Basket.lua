-- The model of model.lua: a running total that lives on the server.

return function(total)
    local model = { events = {} }

    function model:start()
        self.stub:_setDeliverAllValues()
        self.stub:_postData(total)
    end

    function model.events:add(amount)
        if type(amount) ~= "number" then return self.stub:_postError("not an amount: " .. amount) end
        total = total + amount
        self.stub:_postData(total)
    end

    function model.events:checkOut()
        self.stub:_closeModelStub()
    end

    return model
end
