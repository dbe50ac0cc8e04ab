-- Values travel through an independent reader and writer, and must come back as they were.

local Check = require "Check"
local json = require "rapidjson"
local Tests = {}

local kCharacters = { "a", "Z", " ", '"', "\\", "/", "\0", "\n", "\31", "\127", "é", "€", "😀" }

local function randomText()
    local characters = {}
    for i = 1, math.random(0, 8) do characters[i] = kCharacters[math.random(#kCharacters)] end
    return table.concat(characters)
end

local kScalars = {
    randomText,
    json.null,
    function() return math.random(2) == 1 end,
    function() return math.random(-1e9, 1e9) * 2 ^ math.random(0, 32) end,
    function() return tonumber(math.random(-1e9, 1e9) .. "e-" .. math.random(0, 12)) end,
}

local function randomValue(depth)
    local kind = math.random(#kScalars + (depth > 0 and 4 or 0))
    if kScalars[kind] then return kScalars[kind]() end
    local isArray = kind % 2 == 0
    local container = isArray and json.array() or json.object()
    for i = 1, math.random(0, 6) do container[isArray and i or randomText()] = randomValue(depth - 1) end
    return container
end

-- Gives the folder of the files that the peer has made of `value`.
local function throughPython(t, value, options)
    local folder = Check.tempFolder(t)
    json.dump(value, folder .. "/source", options)
    Check.output("python3", "peer.py", folder)
    return folder
end

function Tests.testRandomValuesSurvive(t)
    math.randomseed(8)
    local values = {}
    for i = 1, 500 do values[i] = randomValue(4) end
    for file, options in pairs { escaped = {}, ["utf-8"] = { pretty = true, sort_keys = true } } do
        local decoded = json.decode(Check.readFile(throughPython(t, values, options) .. "/" .. file))
        Check.equal(decoded, values)
        Check.equal(json.encode(decoded, { sort_keys = true }), json.encode(values, { sort_keys = true }))
    end
end

function Tests.testDoublesOfAnySizeComeBackClose(t)
    math.randomseed(9)
    local values = {}
    for i = 1, 2000 do values[i] = (math.random() + 0.1) / 3 * 10 ^ math.random(-300, 300) end
    local decoded = json.load(throughPython(t, values) .. "/utf-8")
    for i, value in ipairs(values) do Check.near(decoded[i], value, value * 1e-15) end
end

function Tests.testLoadsFiveEncodingsWithAndWithoutAMark(t)
    local value = { ["é"] = { "€😀", 1.5 } }
    local folder = throughPython(t, value)
    for _, encoding in ipairs { "utf-8", "utf-16-le", "utf-16-be", "utf-32-le", "utf-32-be" } do
        for _, file in ipairs { encoding, encoding .. "-marked" } do
            Check.equal({ json.load(folder .. "/" .. file) }, { value }, file)
        end
    end
end

return Tests
