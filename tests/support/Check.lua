-- What the Lua tests share: assertions, asynchronous steps as straight-line code, files and commands.

local Check = {}

local function pack(...)
    return { n = select("#", ...), ... }
end

local function spread(values)
    return unpack(values, 1, values.n)
end

---------------------------------------------------------------------------------------------------------- Assertions

local kLongestShownText = 400
local kDeepestShownTable = 4

local function show(value, depth)
    if type(value) == "number" then return ("%.17g"):format(value) end
    if type(value) == "string" then
        local text = value:sub(1, kLongestShownText):gsub("%c", function(c) return ("\\%03d"):format(c:byte()) end)
        return '"' .. text .. (#value > kLongestShownText and ('"... (%d bytes)'):format(#value) or '"')
    end
    if type(value) ~= "table" or depth == kDeepestShownTable then return tostring(value) end

    local fields = {}
    for key, field in pairs(value) do
        fields[#fields + 1] = ("[%s] = "):format(show(key, kDeepestShownTable)) .. show(field, (depth or 0) + 1)
    end
    table.sort(fields)
    return "{" .. table.concat(fields, ", ") .. "}"
end

-- The first place where two values differ, in words; nil when they are equal. `visited` ends cycles.
local function difference(actual, expected, path, visited)
    if actual == expected or (actual ~= actual and expected ~= expected) then return nil end
    if type(actual) ~= "table" or type(expected) ~= "table" then
        return (path == "" and "" or "at " .. path .. ": ") .. "expected " .. show(expected) .. ", got " .. show(actual)
    end
    if visited[actual] == expected then return nil end
    visited[actual] = expected
    for _, keys in ipairs { expected, actual } do
        for key in pairs(keys) do
            local found = difference(actual[key], expected[key], path .. "[" .. show(key) .. "]", visited)
            if found then return found end
        end
    end
end

-- Blames the line that called the assertion.
local function fail(label, message)
    error((label ~= nil and tostring(label) .. ": " or "") .. message, 3)
end

--- Deep equality, in which NaN equals NaN. `label` names the case in the message.
function Check.equal(actual, expected, label)
    local found = difference(actual, expected, "", {})
    if found then fail(label, found .. (type(actual) == "table" and "\nin " .. show(actual) or "")) end
end

function Check.near(actual, expected, tolerance, label)
    if not (type(actual) == "number" and math.abs(actual - expected) <= tolerance) then
        fail(label, ("expected %s within %g, got %s"):format(show(expected), tolerance, show(actual)))
    end
end

--- `fragment` is plain text, not a pattern.
function Check.contains(text, fragment, label)
    if type(text) ~= "string" or not text:find(fragment, 1, true) then
        fail(label, "expected a text with " .. show(fragment) .. ", got " .. show(text))
    end
end

--- `fn(...)` must raise an error that contains the plain text `fragment`. Gives the error. `fn` cannot wait.
function Check.raises(fragment, fn, ...)
    local ok, message = pcall(fn, ...)
    if ok or not tostring(message):find(fragment, 1, true) then
        fail(nil, "expected an error with " .. show(fragment) .. ", got " .. (ok and "none" or show(message)))
    end
    return message
end

--- All of its arguments, with their count as `n`: for comparing results among which are nils.
Check.pack = pack

-------------------------------------------------------------------------------------------------- Asynchronous tests

--- Wraps a callback so that an error in it fails test `t` and does not merely reach standard error.
function Check.guard(t, callback)
    return function(...)
        local arguments = pack(...)
        local results = pack(xpcall(function() return callback(spread(arguments)) end, debug.traceback))
        if results[1] then return unpack(results, 2, results.n) end
        t:notifyTestDidFail(tostring(results[2]))
    end
end

local kAsyncSeconds = 60
-- Also keeps a waiting test, and all that it holds, from being collected.
local testOfCoroutine = {}

local function advance(routine)
    local t = testOfCoroutine[routine]
    local ok, message = coroutine.resume(routine, t)
    if coroutine.status(routine) == "dead" then testOfCoroutine[routine] = nil end
    if not ok then
        t:notifyTestDidFail(debug.traceback(routine, tostring(message)))
    elseif coroutine.status(routine) == "dead" then
        t:notifyTestDidSucceed()
    end
end

--- Makes a test of `body(t)`, which may use the waiting functions below, though not inside a `pcall`. It passes when
--- `body` returns: `Tests.testCopy = Check.async(function(t) ... end)`.
function Check.async(body, seconds)
    return function(t)
        local routine = coroutine.create(body)
        testOfCoroutine[routine] = t
        t:waitForTestToFinish(seconds or kAsyncSeconds)
        advance(routine)
    end
end

local function currentTest()
    return assert(testOfCoroutine[coroutine.running() or false], "only the body of Check.async can wait")
end

--- A queue between callbacks and a waiting test. `inbox.put(...)` serves as the callback; `inbox:next()` gives the
--- arguments of its oldest call, and waits for one if need be; `#inbox` counts those that are waiting.
function Check.inbox()
    local inbox, reader = {}, nil
    function inbox.put(...)
        inbox[#inbox + 1] = pack(...)
        local waiting = reader
        reader = nil
        if waiting then advance(waiting) end
    end
    function inbox.next()
        currentTest()
        if #inbox == 0 then
            reader = coroutine.running()
            coroutine.yield()
        end
        return spread(table.remove(inbox, 1))
    end
    return inbox
end

--- Calls `start(callback, ...)` and gives the inbox of the callback's (kind, value). `inbox.observable` is what `start`
--- returned, closed when the test ends; `inbox:rest()` waits for the end and gives the events not read yet.
function Check.observe(start, ...)
    local inbox = Check.inbox()
    inbox.observable = start(inbox.put, ...)
    if inbox.observable then currentTest():attachOwned(inbox.observable) end
    function inbox.rest()
        local events = {}
        repeat
            local kind, value = inbox:next()
            events[#events + 1] = { kind, value }
        until kind == "done" or kind == "error"
        return events
    end
    return inbox
end

--- All events of the observable `start(callback, ...)`, as in `{ { "data", 42 }, { "done" } }`.
function Check.collect(start, ...)
    return Check.observe(start, ...):rest()
end

local sleepers
local kPollSeconds = 0.005

--- Serves messages until `condition()` gives a true value, and gives that: for a state that no event announces.
--- Takes the processor's one pulse handler.
function Check.eventually(condition)
    local thread = require "QFCurrentThread"
    if not sleepers then
        sleepers = {}
        thread.registerPulseHandler(function() table.remove(sleepers, 1).put() end)
    end
    local inbox, value = Check.inbox(), condition()
    while not value do
        sleepers[#sleepers + 1] = inbox
        thread.requestPulseAfterDelay(kPollSeconds)
        inbox:next()
        value = condition()
    end
    return value
end

------------------------------------------------------------------------------------------------------------- Workers

--- The processor of `id`, let go when the test ends. "Name.lua" and "Name.lua :: argument" are found beside the test.
function Check.worker(id)
    local worker = require("QFMessagingProcessor").createForId(id)
    currentTest():attachOwned(worker)
    return worker
end

local inboxOfRequest

--- Sends a request and gives the inbox of its responses, each (status, selector, values...); `inbox.request` is the
--- request. Takes the processor's one response handler.
function Check.send(worker, selector, ...)
    if not inboxOfRequest then
        inboxOfRequest = {}
        require("QFCurrentThread").registerResponseDispatchHandler(function(request, status, ...)
            local inbox = inboxOfRequest[request]
            if status then inboxOfRequest[request] = nil end
            inbox.put(status, ...)
        end)
    end
    local inbox = Check.inbox()
    inbox.request = require("QFMessagingRequest").create(worker, selector, ...)
    inboxOfRequest[inbox.request:getRawRequestRef()] = inbox
    currentTest():attachOwned(inbox.request)
    return inbox
end

--- Waits for the one response to a request and gives its values. An "error" response, or none, raises.
function Check.answer(inbox)
    local response = pack(inbox:next())
    if response[1] ~= "done" or response[2] == "error" then
        error("the worker failed: " .. tostring(response[3] or response[1]), 2)
    end
    return unpack(response, 3, response.n)
end

function Check.call(worker, selector, ...)
    return Check.answer(Check.send(worker, selector, ...))
end

--- For a worker's script: answers each request with the results, or the error, of `functions[selector](values...)`.
function Check.serve(functions)
    local thread = require "QFCurrentThread"
    thread.registerPriorityChangeHandler(function() end)
    thread.registerRequestDispatchHandler(function(request, _, selector, ...)
        local function respond(ok, ...) request:send("done", ok and selector or "error", ...) end
        respond(pcall(functions[selector], ...))
        request:close()
    end)
end

-------------------------------------------------------------------------------------------------- Commands and files

--- Runs a program, its arguments passed as they are. Gives its output (standard error included) and its exit code.
function Check.run(...)
    local words = {}
    for i, word in ipairs { ... } do words[i] = "'" .. tostring(word):gsub("'", [['\'']]) .. "'" end
    local pipe = assert(io.popen(table.concat(words, " ") .. [[ 2>&1; printf '\n%d' $?]]))
    local output, code = pipe:read("*a"):match("^(.*)\n(%d+)$")
    pipe:close()
    return output, tonumber(code)
end

--- The output of a program that must succeed, without the last line end.
function Check.output(...)
    local output, code = Check.run(...)
    if code ~= 0 then fail((...), "exit code " .. code .. "\n" .. output) end
    return (output:gsub("\n$", ""))
end

local foldersOfUniverse = {}

--- The path of a new, empty folder. It is removed when test `t` ends or, without `t`, when the universe closes.
function Check.tempFolder(t)
    local path = Check.output("mktemp", "-d", "-t", "quendal-XXXXXXXX")
    local function remove() Check.run("sh", "-c", 'chmod -R u+rwx "$0"; rm -rf "$0"', path) end
    if t then
        t:attachOwned { close = remove }
    else
        foldersOfUniverse[path] = newproxy(true)
        getmetatable(foldersOfUniverse[path]).__gc = remove
    end
    return path
end

--- The bytes of a file, or nil when it cannot be opened.
function Check.readFile(path)
    local file = io.open(path, "rb")
    if not file then return nil end
    local bytes = file:read("*a")
    file:close()
    return bytes
end

--- Gives `path`.
function Check.writeFile(path, bytes)
    local file = assert(io.open(path, "wb"))
    assert(file:write(bytes))
    assert(file:close())
    return path
end

return Check
