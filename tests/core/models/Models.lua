-- The models of the tests, and the script of their server.

local Models = {}
local openCount, watchers = 0, {}

local function counted(change)
    openCount = openCount + change
    for watcher in pairs(watchers) do
        watcher.stub:_postData(openCount)
    end
end

--- Posts its arguments, and then does what its events say.
function Models.puppet(...)
    local arguments = { n = select("#", ...), ... }
    return {
        start = function(self)
            self.stub:_setDeliverAllValues()
            self.stub:_postData(unpack(arguments, 1, arguments.n))
            counted(1)
        end,
        stop = function() counted(-1) end,
        events = {
            call = function(self, method, ...) self.stub[method](self.stub, ...) end,
            count = function(self, ...) self.stub:_postData(select("#", ...)) end,
            raise = error,
            misuse = function(self)
                self.stub:_postData(select(2, pcall(self.stub._postData, self.stub, print)))
                self.stub:_postData(select(2, pcall(self.stub._postDone, io.stdout)))
            end,
        },
        subModels = { child = function(_, ...) return Models.puppet("child", ...) end },
    }
end

--- Reports how many puppets are open.
function Models.census()
    return {
        start = function(self)
            watchers[self] = true
            counted(0)
        end,
        stop = function(self) watchers[self] = nil end,
    }
end

--- Posts 1 to `count` in one go, and closes.
function Models.burst(count)
    return {
        start = function(self)
            for i = 1, count do
                self.stub:_postData(i)
            end
            self.stub:_closeModelStub()
        end,
    }
end

--- The same as `burst`, but every value is delivered.
function Models.backlog(count)
    local model = Models.burst(count)
    local postAll = model.start
    function model:start()
        self.stub:_setDeliverAllValues()
        postAll(self)
    end
    return model
end

Models["dotted.name"] = Models.puppet
package.loaded.WholeModule = Models.puppet

function Models.wrap(_, ...) return Models.puppet("wrapped", ...) end
function Models.number() return 5 end
function Models.raising(message) error(message or setmetatable({}, { __tostring = function() return "a table" end }), 0) end

return Models
