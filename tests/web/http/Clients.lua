-- Both HTTP clients, driven from straight-line test code, and the servers of http_server.py.

local Check = require "Check"

local Clients = {
    server = os.getenv("HTTP_SERVER"),
    secureServer = os.getenv("HTTPS_SERVER"),
    refusingServer = os.getenv("REFUSING_SERVER"),
}

--- `Clients.url("bytes", { n = 5 })`, on the plain server unless another is given.
function Clients.url(path, query, server)
    local pairsOfQuery = {}
    for name, value in pairs(query or {}) do
        local escaped = tostring(value):gsub("%W", function(c) return ("%%%02X"):format(c:byte()) end)
        pairsOfQuery[#pairsOfQuery + 1] = name .. "=" .. escaped
    end
    return (server or Clients.server) .. "/" .. path .. (query and "?" .. table.concat(pairsOfQuery, "&") or "")
end

--- The bytes that the server's "bytes" and "chunked" send.
function Clients.pattern(length)
    local period = {}
    for i = 0, 250 do period[i + 1] = string.char(i) end
    local bytes = table.concat(period)
    while #bytes < length do bytes = bytes .. bytes end
    return bytes:sub(1, length)
end

--- `Clients.headers("A", 1, "B", 2)` is a value for the option requestHeaders.
function Clients.headers(...)
    local list, words = {}, { ... }
    for i = 1, #words, 2 do list[#list + 1] = { header = words[i], value = words[i + 1] } end
    return list
end

local inboxes = {}

local function makeClient(name)
    local client = { name = name, module = require("QFHttpClientImp_" .. name) }
    client.module.registerCompletionHandler(function(request, ...) inboxes[request].put(...) end)

    --- The inbox of a new request's events; `inbox.request` is its proxy.
    function client.start(url, options, data)
        local inbox = Check.inbox()
        inbox.request = client.module.getOrPut(url, options or {}, data)
        inboxes[inbox.request] = inbox
        return inbox
    end

    --- Reads an inbox up to "data" or "error". `kinds` lists the events other than progress and log.
    function client.finish(inbox)
        local result, kinds = { progress = {}, log = {}, request = inbox.request }, {}
        repeat
            local kind, first, second = inbox:next()
            if kind == "progress" or kind == "log" then
                table.insert(result[kind], { first, second })
            else
                kinds[#kinds + 1] = kind
            end
            if kind == "header" then result.status, result.raw = first.status_code, first["< raw : headers >"] end
            if kind == "data" then result.body = first and tostring(first) end
            if kind == "error" then result.message, result.error = first, second end
        until kind == "data" or kind == "error"
        inbox.finished, result.kinds = true, table.concat(kinds, " ")
        return result
    end

    function client.fetch(...)
        return client.finish(client.start(...))
    end

    --- The head and the body of a request as the server saw it.
    function client.echo(options, data, url)
        local result = client.fetch(url or Clients.url("echo"), options, data)
        Check.equal(result.kinds, "header data", result.message)
        return result.body:match("^(.-\r\n)\r\n(.*)$")
    end

    --- `client.pick { native = 1, curl = 2 }`, where the two differ.
    function client.pick(choices)
        return choices[name]
    end

    return client
end

local clients = {}

function Clients.named(name)
    clients[name] = clients[name] or makeClient(name)
    return clients[name]
end

--- An asynchronous test of `body(client, t)`. It fails if a finished request has had a further event, log lines aside.
function Clients.test(name, body)
    return Check.async(function(t)
        body(Clients.named(name), t)
        Clients.named(name).fetch(Clients.url("bytes", { n = 1 }))
        for request, inbox in pairs(inboxes) do
            while inbox.finished and #inbox > 0 do Check.equal(inbox:next(), "log", "after the last event") end
            request:close()
        end
        inboxes = {}
    end)
end

--- Adds that test to `tests` for each client.
function Clients.testBoth(tests, title, body)
    for _, name in ipairs { "native", "curl" } do tests["test" .. title .. "_" .. name] = Clients.test(name, body) end
end

return Clients
