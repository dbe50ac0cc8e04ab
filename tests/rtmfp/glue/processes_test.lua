-- Traffic between two processes.

local Check = require "Check"
local KSData = require "KSDataImp"
local Peers = require "Peers"

local Tests = {}

local function startServer()
    local pipe = assert(io.popen('"$QFHOST" digest_server.lua; echo "exit $?"'))
    return { port = tonumber(pipe:read("*l")), pipe = pipe }
end

local function lastWords(server)
    local text = server.pipe:read("*a")
    server.pipe:close()
    return text
end

local function digest(text)
    return (KSData.make(text):digest("SHA256"))
end

local function payloadFor(number)
    local length = number % 25 == 0 and 1500000 or number % 3 == 0 and 5000 or 10
    return ("%05d"):format(number):rep(length / 5)
end

--- Sends messages and requests, and checks the server's running digest in each reply.
local function exchange(client, server)
    client:openFlow("mixed", server, 2000000)
    local expected, answers, chain = {}, {}, ""
    for number = 1, 150 do
        local payload = payloadFor(number)
        chain = digest(chain .. payload)
        if number % 2 == 0 then
            answers[number], expected[number] = client:request("ask" .. number, "mixed", payload), chain .. payload
        else
            answers[number] = client:send("tell" .. number, "mixed", payload)
        end
    end
    for number, answer in ipairs(answers) do
        local events = answer:rest()
        Check.equal(events[#events], { "done" }, number)
        Check.equal(events[2] and tostring(events[1][2]), expected[number], number)
    end
end

Tests.testTheClientCloses = Check.async(function(t)
    local client, server = Peers.running(t), startServer()
    exchange(client, server)
    Check.equal(client:call("closeInstance"), Peers.done)
    Check.equal(lastWords(server), "the client left\nexit 0\n")
end)

Tests.testTheServerCloses = Check.async(function(t)
    local client, server = Peers.running(t), startServer()
    exchange(client, server)
    client:send("close", "mixed")
    Check.equal(Peers.nextEvent("mixed"), { "flowException", "mixed" })
    Check.equal(lastWords(server), "closed\nexit 0\n")
end)

Tests.testCancellingAndCollectingRaceTheTraffic = Check.async(function(t)
    local server = startServer()
    for round = 1, 8 do
        local client, flow = Peers.running(t), "race " .. round
        client:openFlow(flow, server, 100000):rest()
        local answers = {}
        for number = 1, 90 do
            answers[number] = client:request("tell" .. number, flow, payloadFor(number))
            if number % 3 == 0 then client.instance:cancelRequest(Peers.guid("tell" .. number - 2)) end
            if number % (round * 4) == 0 then client:sync() end
        end
        client:close()
        for number, answer in ipairs(answers) do
            if number % 3 ~= 1 then Check.equal(answer:rest()[1][1], "error") end
        end
    end

    local client = Peers.running(t)
    client:openFlow("last", server)
    Check.equal(client:request("ask", "last"):rest()[2], { "done" })
    client:call("closeInstance")
    Check.contains(lastWords(server), "exit 0")
end)

return Tests
