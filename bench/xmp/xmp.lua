local Bench = require "Bench"
local Xmp = require "QFXmpImp"
local bareExpat = require "BareExpat"

local DC = "http://purl.org/dc/elements/1.1/"
local RAW = "http://ns.vexor.example/raw/1.0/"
local EDIT = "http://ns.vexor.example/edit/1.0/"

--- The seconds of one call, from short batches so that some are undisturbed.
local function secondsOf(work, calls, runs)
    return Bench.bestSeconds(function()
        for _ = 1, calls do work() end
    end, runs) / calls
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
    local expat = secondsOf(function() assert(bareExpat(packet)) end, 10, 200)
    local parse = secondsOf(function() assert(xmp:_parse(packet)) end, 10, 200)
    local serialize = secondsOf(function() assert(xmp:_serialize()) end, 10, 200)
    Bench.atMost(("_parse of a 30 KB sidecar (%.0f us), in times bare expat"):format(parse * 1e6), parse / expat, 3)
    Bench.atMost(("_serialize of it (%.0f us), in times _parse"):format(serialize * 1e6), serialize / parse, 1)
end

-- A hundred times the work at quadratic cost would show as 100; outgrowing the processor's caches costs a few times.
local kFew, kMany, kLinear = 1000, 100000, 4

local function secondsForEach(count, add)
    local xmp, packet
    local function fill()
        xmp = Xmp.QFXmp()
        for i = 1, count do add(xmp, i) end
    end
    local runs = count == kFew and 50 or 5
    local seconds = { filling = Bench.bestSeconds(fill, runs) }
    seconds._serialize = Bench.bestSeconds(function() packet = xmp:_serialize() end, runs)
    packet = tostring(packet)
    seconds._parse = Bench.bestSeconds(function() assert(xmp:_parse(packet)) end, runs)
    for step, total in pairs(seconds) do seconds[step] = total / count end
    return seconds
end

for _, shape in ipairs {
    { "property", function(xmp, i) xmp:_set(RAW, "Setting" .. i, i) end },
    { "item", function(xmp, i) xmp:_appendArrayItem(DC, "subject", "keyword " .. i, true) end },
} do
    local few, many = secondsForEach(kFew, shape[2]), secondsForEach(kMany, shape[2])
    for _, step in ipairs { "filling", "_parse", "_serialize" } do
        local what = ("%s: time for each %s among 100,000, in times that among 1,000"):format(step, shape[1])
        Bench.atMost(what, many[step] / few[step], kLinear)
    end
end
