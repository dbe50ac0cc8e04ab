-- Just enough of reactive streams: observables, subjects and disposables.

local Disposable = {}

--- An object whose method `dispose` runs `action` the first time.
function Disposable.create(action)
    return {
        dispose = function()
            local once = action
            action = nil
            if once then once() end
        end,
    }
end

local Observable = {}
Observable.__index = Observable

--- Each subscription calls `start(observer)`, which may return a function that undoes it.
function Observable.create(start)
    return setmetatable({ start = start }, Observable)
end

local function callbacksOf(observer)
    return function(...) observer:onNext(...) end,
        function(...) observer:onError(...) end,
        function() observer:onCompleted() end
end

--- Takes up to three functions, or one observer with these methods. An error or completion also disposes.
function Observable:subscribe(onNext, onError, onCompleted)
    if type(onNext) == "table" then onNext, onError, onCompleted = callbacksOf(onNext) end
    local ended, undo = false, nil
    local subscription = Disposable.create(function()
        ended = true
        if undo then undo() end
    end)
    local function relay(callback, isLast)
        return function(_, ...)
            if ended then return end
            if isLast then subscription:dispose() end
            if callback then callback(...) end
        end
    end

    undo = self.start { onNext = relay(onNext), onError = relay(onError, true), onCompleted = relay(onCompleted, true) }
    if ended and undo then undo() end
    return subscription
end

local Subject = {}

--- An observable that is also an observer, and passes what it gets to its subscribers.
function Subject.create()
    local observers, ending = {}, nil
    local subject = Observable.create(function(observer)
        if ending then return ending(observer) end
        table.insert(observers, observer)
        return function()
            for i = #observers, 1, -1 do
                if observers[i] == observer then table.remove(observers, i) end
            end
        end
    end)

    local function finish(tell)
        ending = ending or tell
        for _, observer in ipairs { unpack(observers) } do tell(observer) end
    end
    function subject.onNext(_, ...)
        for _, observer in ipairs { unpack(observers) } do observer:onNext(...) end
    end
    function subject.onError(_, reason) finish(function(observer) observer:onError(reason) end) end
    function subject.onCompleted() finish(function(observer) observer:onCompleted() end) end
    return subject
end

return { Disposable = Disposable, Observable = Observable, Subject = Subject }
