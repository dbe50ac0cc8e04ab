-- BLONDE against lua-cjson, on the kind of records that a catalogue query gives.

local Bench = require "Bench"
local blonde = require "blondeImp"
local cjson = require "cjson"

local records = {}
for i = 1, 10000 do
    records[i] = { id = i, name = ("IMG_%05d.jpg"):format(i), rating = i % 6, exposure = i / 8, picked = i % 2 == 0 }
end

local function secondsOfRoundTrip(codec)
    return Bench.bestSeconds(function() assert(#codec.decode(codec.encode(records)) == #records) end, 20)
end

Bench.atLeast("BLONDE encode and decode of 10,000 small records, times lua-cjson's rate",
    secondsOfRoundTrip(cjson) / secondsOfRoundTrip(blonde), 1.5)
