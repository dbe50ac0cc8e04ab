-- A worker that starts requests on both clients, and closes them at random moments.

local Check = require "Check"
local Clients = require "Clients"
local url = Clients.url

local kOrders = {
    { url("bytes", { n = 1000 }) },
    { url("chunked", { n = 400000 }) },
    { url("hops", { n = 3 }) },
    { url("redirect", { to = "/echo", status = 307, cookie = "a=b" }), "POST", Clients.pattern(300000) },
    { url("raw", { text = "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n" }) },
    { url("port", nil, Clients.secureServer) },
    { Clients.refusingServer },
    { "http://" },
}

local modules = { require "QFHttpClientImp_native", require "QFHttpClientImp_curl" }
local open, strays = {}, {}

local function close(request)
    open[request] = nil
    request:close()
end

-- Each request's answer to "bytes" has a length of its own, so an event that went to the wrong one shows.
local function onEvent(request, kind, value)
    local state = open[request]
    if not state or kind == "data" and state.length and #tostring(value) ~= state.length then
        strays[#strays + 1] = kind
    elseif kind == "data" or kind == "error" or math.random(12) == 1 then
        close(request)
    end
end

for _, module in ipairs(modules) do module.registerCompletionHandler(onEvent) end

local function startOne()
    local getOrPut = modules[math.random(2)].getOrPut
    local options = { sendProgress = 1, loggerLevel = math.random(0, 1) * 4, bandwidthRateLimit = 1e9 }
    local choice, state = math.random(#kOrders), {}
    local address, method, data = unpack(kOrders[choice])
    if choice == 1 then
        state.length = math.random(5000)
        address = url("bytes", { n = state.length })
    end
    options.requestMethod = method
    local request = getOrPut(address, options, data)
    open[request] = state
    if math.random(5) == 1 then close(request) end

    options.requestMethod, options.dataFormat = "PUT", "filePath"
    assert(getOrPut(url("echo"), options, "no such file") == "error")
    assert(not pcall(getOrPut, url("echo"), options, true))
end

Check.serve {
    start = function(count)
        for _ = 1, count do startOne() end
    end,
    -- Gives the stray events, once at most `count` requests are open. The native client's are left open for the end of
    -- the processor; the curl client's would keep it running.
    leaveAt = function(count)
        for _ in pairs(open) do count = count - 1 end
        if count < 0 then return nil end
        for request in pairs(open) do
            if tostring(request):find("QFHttpRequest") then close(request) end
        end
        return strays
    end,
}

-- The argument only gives each worker an id of its own.
return { initMessageProcessor = function() end }
