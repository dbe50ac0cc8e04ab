-- Whatever a setter accepts must come back from the packet that the object writes. Objects are built by random calls,
-- with names and values drawn from all of Unicode and from the names that RDF and XML use for themselves. Set
-- XMP_ROUND_TRIP_SEED to replay a run; each run prints the seed that it used.

local Check = require "Check"
local Xmp = require "QFXmpImp"
local equal, pack = Check.equal, Check.pack
local Tests = {}

local T = "urn:test/"
local WIDE = "urn:test/wide/"
local RDF = "http://www.w3.org/1999/02/22-rdf-syntax-ns#"
local XML = "http://www.w3.org/XML/1998/namespace"

local kTrees = 1000
local kMostCalls = 12

local kSchemas = { T, WIDE, RDF, XML }
local kOwnNames = {
    "RDF", "Description", "about", "ID", "nodeID", "parseType", "resource", "datatype", "li", "value", "bagID",
    "aboutEach", "aboutEachPrefix", "type", "_1", "Seq", "Bag", "Alt", "first", "lang", "space",
}
local kAwkwardTexts = {
    "&", "<", ">", '"', "'", "]]>", "-->", " ", "\t", "\n", "\r", "\r\n", "\0", "x-default", "&amp;",
}
local kGenericLanguages = { "", "en", "EN", "de" }
local kSpecificLanguages = { "x-default", "en-US", "EN-us", "en", "de", "fr-CA" }

local function choose(list)
    return list[math.random(#list)]
end

local function utf8(c)
    local function continuation(shift)
        return 0x80 + math.floor(c / 2 ^ shift) % 0x40
    end
    if c < 0x80 then return string.char(c) end
    if c < 0x800 then return string.char(0xC0 + math.floor(c / 0x40), continuation(0)) end
    if c < 0x10000 then return string.char(0xE0 + math.floor(c / 0x1000), continuation(6), continuation(0)) end
    return string.char(0xF0 + math.floor(c / 0x40000), continuation(12), continuation(6), continuation(0))
end

-- Each length of UTF-8 is as likely as the others. Controls, surrogates and U+FFFE are among the characters.
local function character()
    local length = math.random(4)
    if length == 1 then return utf8(math.random(0, 0x7F)) end
    if length == 2 then return utf8(math.random(0x80, 0x7FF)) end
    if length == 3 then return utf8(math.random(0x800, 0xFFFF)) end
    return utf8(math.random(0x10000, 0x10FFFF))
end

local function text(longest)
    local pieces = {}
    for i = 1, math.random(0, longest) do
        pieces[i] = math.random(4) == 1 and choose(kAwkwardTexts) or character()
    end
    return table.concat(pieces)
end

local function localName()
    if math.random(3) == 1 then return choose(kOwnNames) end
    local pieces = {}
    for i = 1, math.random(3) do pieces[i] = character() end
    return table.concat(pieces)
end

------------------------------------------------------------------------------------------------------- Building trees

-- An object, and the nodes that its calls made, each with the form that the builder gave it: "simple", "qualifier",
-- "item", "struct", "array", "altText" or "langItem". The items of alt-text are only ever given values and qualifiers.
local Builder = {}
Builder.__index = Builder

local function newBuilder(seed)
    local xmp = Xmp.QFXmp()
    local builder = { xmp = xmp, packet = tostring(xmp:_serialize()), nodes = {}, calls = {}, seed = seed }
    return setmetatable(builder, Builder)
end

local function isAtOrBelow(node, schema, path)
    if node.schema ~= schema then return false end
    local after = node.path:sub(#path + 1, #path + 1)
    return node.path:sub(1, #path) == path and (after == "" or after == "/" or after == "[")
end

-- A node that takes another form loses what was below it.
function Builder:record(schema, path, form)
    if self:formOf(schema, path) == form then return end
    for i = #self.nodes, 1, -1 do
        if isAtOrBelow(self.nodes[i], schema, path) then table.remove(self.nodes, i) end
    end
    self.nodes[#self.nodes + 1] = { schema = schema, path = path, form = form }
end

-- One of the nodes of these forms, or nil now and then and when there is none: the call then names a new property.
function Builder:pick(...)
    local forms, candidates = { ... }, {}
    for _, node in ipairs(self.nodes) do
        for _, form in ipairs(forms) do
            if node.form == form then candidates[#candidates + 1] = node end
        end
    end
    if #candidates == 0 or math.random(3) == 1 then return nil end
    return choose(candidates)
end

function Builder:formOf(schema, path)
    for _, node in ipairs(self.nodes) do
        if node.schema == schema and node.path == path then return node.form end
    end
end

-- A property that none of the calls has made yet. Adding to what is there is the business of `pick`, which knows its
-- form: an item without a language would spoil an alt-text array.
function Builder:newProperty()
    local schema, name
    repeat
        schema, name = choose(kSchemas), localName()
    until not self:formOf(schema, name)
    return schema, name
end

-- A node of the form asked for, a new field of a struct, or a new property.
function Builder:target(form)
    local node = self:pick(form, "struct")
    if node and node.form == form then return node.schema, node.path end
    if node then
        local path = self.xmp:_composeStructFieldPath(node.schema, node.path, choose(kSchemas), localName())
        if path and not self:formOf(node.schema, path) then return node.schema, path end
    end
    return self:newProperty()
end

function Builder:describe()
    local lines = { ("seed %d, calls:"):format(self.seed) }
    for _, call in ipairs(self.calls) do lines[#lines + 1] = call end
    return table.concat(lines, "\n")
end

local function shown(values)
    local texts = {}
    for i = 1, values.n do
        local value = values[i]
        local isList = type(value) == "table"
        texts[i] = isList and "{ " .. shown(pack(unpack(value))) .. " }" or ("%q"):format(tostring(value))
    end
    return table.concat(texts, ", ")
end

-- How many calls of each setter succeeded: a test of refusals alone would prove nothing.
local accepted = {}

-- Makes a call. When it succeeds the packet must bring the object back, and otherwise the object must be as it was.
function Builder:call(method, ...)
    self.calls[#self.calls + 1] = method .. "(" .. shown(pack(...)) .. ")"

    local succeeded = self.xmp[method](self.xmp, ...) ~= false
    accepted[method] = (accepted[method] or 0) + (succeeded and 1 or 0)
    if succeeded then
        self:checkRoundTrip()
    else
        self.calls[#self.calls] = self.calls[#self.calls] .. " refused"
        equal(tostring(self.xmp:_serialize()), self.packet, self:describe())
    end
    return succeeded
end

-- The packet's lines in order. Properties, fields and namespaces have no order, and the packet writes those that can
-- be attributes before the others, so only the lines of two packets are compared, and the values of the nodes. A start
-- tag ends on the line of its last attribute, whichever that is, so its end counts as a line of its own.
local function sortedLines(packet)
    local lines = {}
    for line in tostring(packet):gmatch "[^\n]+" do
        local start, ending = line:match "^(.-)(/?>)$"
        lines[#lines + 1] = start or line
        lines[#lines + 1] = ending
    end
    table.sort(lines)
    return lines
end

function Builder:checkRoundTrip()
    local packet, kind, message = self.xmp:_serialize()
    if not packet then error(("cannot write the packet: %s %s\n%s"):format(kind, message, self:describe())) end
    self.packet = tostring(packet)
    local copy = Xmp.QFXmp()
    equal(pack(copy:_parse(tostring(packet))), pack(true), self:describe())
    equal(sortedLines(copy:_serialize()), sortedLines(packet), self:describe())
    for _, node in ipairs(self.nodes) do
        local label = self:describe() .. "\nat " .. node.path
        equal(pack(copy:_get(node.schema, node.path)), pack(self.xmp:_get(node.schema, node.path)), label)
        if node.form == "array" or node.form == "altText" then
            local count = self.xmp:_countArrayItems(node.schema, node.path)
            equal(copy:_countArrayItems(node.schema, node.path), count, label)
        end
    end
end

-- The items of an array, and the languages of alt-text items.
function Builder:recordItems(schema, path, form)
    for i = 1, self.xmp:_countArrayItems(schema, path) do
        local item = path .. "[" .. i .. "]"
        self:record(schema, item, form)
        if form == "langItem" then self:record(schema, item .. "/?xml:lang", "qualifier") end
    end
end

local kSteps = {
    function(builder) -- a value
        local node = builder:pick("simple", "qualifier", "item", "langItem")
        local schema, path = builder:newProperty()
        if node then schema, path = node.schema, node.path end
        if builder:call("_set", schema, path, text(6)) then
            builder:record(schema, path, node and node.form or "simple")
        end
    end,
    function(builder) -- a qualifier
        local node = builder:pick("simple", "qualifier", "item", "langItem", "struct", "array", "altText")
        if not node then return end
        local path = node.path .. "/?" .. choose { "t", "ü中", "rdf", "xml" } .. ":" .. localName()
        if builder:call("_set", node.schema, path, text(4)) then builder:record(node.schema, path, "qualifier") end
    end,
    function(builder) -- a field
        local node = builder:pick("struct", "item", "qualifier")
        local schema, path = builder:newProperty()
        if node then schema, path = node.schema, node.path end
        local fieldSchema, field = choose(kSchemas), localName()
        if builder:call("_setStruct", schema, path, fieldSchema, field, text(6)) then
            builder:record(schema, path, "struct")
            builder:record(schema, builder.xmp:_composeStructFieldPath(schema, path, fieldSchema, field), "simple")
        end
    end,
    function(builder) -- a text in one language
        local schema, path = builder:target("altText")
        local generic = math.random(4) == 1 and text(3) or choose(kGenericLanguages)
        local specific = math.random(4) == 1 and text(4) or choose(kSpecificLanguages)
        if builder:call("_setLocalizedText", schema, path, generic, specific, text(6)) then
            builder:record(schema, path, "altText")
            builder:recordItems(schema, path, "langItem")
        end
    end,
    function(builder) -- a list
        local schema, path = builder:target("array")
        local values = {}
        for i = 1, math.random(3) do values[i] = text(4) end
        if builder:call("_setStringList", schema, path, values, math.random(2) == 1) then
            builder:record(schema, path, "array")
            builder:recordItems(schema, path, "item")
        end
    end,
    function(builder) -- an item
        local schema, path = builder:target("array")
        local isStruct = math.random(3) == 1
        local value = not isStruct and text(4) or nil
        if builder:call("_appendArrayItem", schema, path, value, math.random(2) == 1, isStruct) then
            builder:record(schema, path, "array")
            local last = builder.xmp:_countArrayItems(schema, path)
            builder:record(schema, path .. "[" .. last .. "]", isStruct and "struct" or "item")
        end
    end,
}

function Tests.setUpClass()
    assert(Xmp.registerNamespace(T, "t"))
    assert(Xmp.registerNamespace(WIDE, "ü中"))
end

function Tests.testWhatIsSetComesBack()
    local seed = tonumber(os.getenv("XMP_ROUND_TRIP_SEED") or "") or os.time()
    print("XMP_ROUND_TRIP_SEED=" .. seed)
    math.randomseed(seed)
    for _ = 1, kTrees do
        local builder = newBuilder(seed)
        for _ = 1, math.random(kMostCalls) do choose(kSteps)(builder) end
    end
    for method, count in pairs(accepted) do
        assert(count > 0, method .. " never succeeded")
    end
end

return Tests
