local Bench = require "Bench"
local Xmp = require "QFXmpImp"
local bareExpat = require "BareExpat"

local DC = "http://purl.org/dc/elements/1.1/"
local RAW = "http://ns.vexor.example/raw/1.0/"
local EDIT = "http://ns.vexor.example/edit/1.0/"

--- The least processor time of each piece of work. They take turns, so that a busy machine disturbs them alike.
local function bestOf(rounds, works)
    local best = {}
    for _ = 1, rounds do
        for name, work in pairs(works) do
            local start = Bench.cpuSeconds()
            work()
            best[name] = math.min(best[name] or math.huge, Bench.cpuSeconds() - start)
        end
    end
    return best
end

--- 30 KB of what a raw editor writes: many settings, keywords, titles, curves and a history.
local function sidecar()
    local xmp = Xmp.QFXmp()
    for i = 1, 200 do xmp:_set(RAW, "SaturationAdjustment" .. i, i * 7 % 200 - 100) end
    for i = 1, 40 do xmp:_appendArrayItem(DC, "subject", "Places|Namibia|Dune " .. i, true) end
    for _, language in ipairs { "en-GB", "de", "fr" } do xmp:_setLocalizedText(DC, "title", "", language, "Dünen & Sand") end
    for i = 0, 127 do xmp:_appendArrayItem(RAW, "ToneCurve" .. i % 4, i .. ", " .. 2 * i) end
    local packet
    repeat
        xmp:_appendArrayItem(EDIT, "History", nil, false, true)
        for _, field in ipairs {
            { "action", "saved" }, { "instanceID", "iid:5f0c2a9e-7d41-4b6a-9c3e-0a1b2c3d4e5f" },
            { "when", "2017-05-06T05:12:00+02:00" }, { "softwareAgent", "Corvantis ZQ 2.1" }, { "changed", "/metadata" },
        } do
            xmp:_setStruct(EDIT, "History[last()]", EDIT, field[1], field[2])
        end
        packet = tostring(xmp:_serialize())
    until #packet >= 30000
    return packet
end

do
    local packet, xmp = sidecar(), Xmp.QFXmp()
    assert(xmp:_parse(packet))
    local best = bestOf(2000, {
        expat = function() assert(bareExpat(packet)) end,
        parse = function() assert(xmp:_parse(packet)) end,
        serialize = function() assert(xmp:_serialize()):close() end,
    })
    local function row(what, seconds, yardstick, target)
        Bench.atMost(what:format(seconds * 1e6), seconds / yardstick, target)
    end
    row("_parse of a 30 KB sidecar (%.0f us), in times bare expat", best.parse, best.expat, 3)
    row("_serialize of it (%.0f us), in times _parse", best.serialize, best.parse, 1)
end

-- Linear time gives 1, and a few times that once the processor's caches are outgrown. Quadratic time would give 100.
local kFew, kMany, kLinear = 1000, 100000, 4

--- The steps, each done on objects of `count` nodes until `kMany` nodes have been through it.
local function stepsFor(count, add)
    local function filled()
        local xmp = Xmp.QFXmp()
        for i = 1, count do add(xmp, i) end
        return xmp
    end
    local function repeated(work)
        return function()
            for _ = 1, kMany / count do work() end
        end
    end
    local xmp = filled()
    local packet = tostring(xmp:_serialize())
    return {
        filling = repeated(function() filled():_close() end),
        _parse = repeated(function() assert(xmp:_parse(packet)) end),
        _serialize = repeated(function() xmp:_serialize():close() end),
    }
end

for _, shape in ipairs {
    { "property", function(xmp, i) xmp:_set(RAW, "Setting" .. i, i) end },
    { "item", function(xmp, i) xmp:_appendArrayItem(DC, "subject", "keyword " .. i, true) end },
} do
    local few, many = stepsFor(kFew, shape[2]), stepsFor(kMany, shape[2])
    for _, step in ipairs { "filling", "_parse", "_serialize" } do
        local best = bestOf(7, { few = few[step], many = many[step] })
        local what = ("%s: time for each %s among 100,000, in times that among 1,000"):format(step, shape[1])
        Bench.atMost(what, best.many / best.few, kLinear)
    end
end
