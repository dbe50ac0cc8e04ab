-- Whatever a setter accepts must come back from the packet that the object writes. Objects are built by random calls,
-- with names and values drawn from all of Unicode and from the names that RDF and XML use for themselves, and shapes
-- of every kind: structs, arrays of structs, alt-text, qualifiers on items. Calls are often aimed at a node of another
-- form than they make, so that setters must refuse what a packet could not carry. Set XMP_ROUND_TRIP_SEED to replay a
-- run; each run prints the seed that it used.

local Check = require "Check"
local Xmp = require "QFXmpImp"
local equal, pack = Check.equal, Check.pack
local Tests = {}

local T = "urn:test/"
local WIDE = "urn:test/wide/"
local RDF = "http://www.w3.org/1999/02/22-rdf-syntax-ns#"
local XML = "http://www.w3.org/XML/1998/namespace"
-- A packet reads this namespace as Dublin Core.
local OLD_DC = "http://purl.org/dc/1.1/"

local kTrees = 1000
local kMostCalls = 12

local kSchemas = { T, WIDE, RDF, XML, T, WIDE, T, WIDE, OLD_DC }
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

-- Plain names now and then, so that trees grow deep enough to have shapes.
local function localName()
    local kind = math.random(4)
    if kind == 1 then return choose(kOwnNames) end
    if kind == 2 then return "n" .. math.random(4) end
    local pieces = {}
    for i = 1, math.random(3) do pieces[i] = character() end
    return table.concat(pieces)
end

------------------------------------------------------------------------------------------------------- Building trees

-- An object, and the nodes that its calls made, each with the form that the object gives it: "simple", "qualifier",
-- "item", "langItem" (an item with a language), "struct", "array" or "altText".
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

-- The array that holds the item at this path, if it names an item.
local function arrayOf(path)
    return path:match "^(.+)%[%d+%]$" or path:match "^(.+)%[last%(%)%]$"
end

function Builder:forget(schema, path)
    for i = #self.nodes, 1, -1 do
        if isAtOrBelow(self.nodes[i], schema, path) then table.remove(self.nodes, i) end
    end
end

function Builder:formOf(schema, path)
    for _, node in ipairs(self.nodes) do
        if node.schema == schema and node.path == path then return node.form end
    end
end

-- A node that takes another form loses what was below it.
function Builder:record(schema, path, form)
    if self:formOf(schema, path) == form then return end
    self:forget(schema, path)
    self.nodes[#self.nodes + 1] = { schema = schema, path = path, form = form }
end

-- The form of a node as the object has it, or nil when it is absent.
function Builder:probe(schema, path)
    local xmp = self.xmp
    if xmp:_hasProperty(schema, path) ~= true then return nil end
    if xmp:_countArrayItems(schema, path) then
        return xmp:_getLocalizedText(schema, path) ~= false and "altText" or "array"
    end
    if xmp:_getStringList(schema, path) == false then return "struct" end
    if path:match "/%?[^/%[]+$" then return "qualifier" end
    if arrayOf(path) then return xmp:_get(schema, path .. "/?xml:lang") and "langItem" or "item" end
    return "simple"
end

-- Takes note of what a call did at a path: the node's new form, and the items of an array, which may have moved. A
-- qualifier may have made the item that holds it.
function Builder:settle(schema, path)
    local array = arrayOf(path)
    if array then return self:settle(schema, array) end
    local owner = path:match "^(.+)/%?[^/%[]+$"
    if owner and arrayOf(owner) then self:settle(schema, owner) end
    local form = self:probe(schema, path)
    if not form then return self:forget(schema, path) end
    self:record(schema, path, form)
    if form ~= "array" and form ~= "altText" then return end
    for i = 1, self.xmp:_countArrayItems(schema, path) do
        local item = path .. "[" .. i .. "]"
        self:record(schema, item, self:probe(schema, item))
        if self:formOf(schema, item) == "langItem" then self:record(schema, item .. "/?xml:lang", "qualifier") end
    end
end

-- One of the nodes of these forms, of any form when none is given, or nil now and then and when there is none.
function Builder:pick(...)
    local forms, candidates = { ... }, {}
    for _, node in ipairs(self.nodes) do
        local wanted = #forms == 0
        for _, form in ipairs(forms) do wanted = wanted or node.form == form end
        if wanted then candidates[#candidates + 1] = node end
    end
    if #candidates == 0 or math.random(3) == 1 then return nil end
    return choose(candidates)
end

-- A property that none of the calls has made yet.
function Builder:newProperty()
    local schema, name
    repeat
        schema, name = choose(kSchemas), localName()
    until not self:formOf(schema, name)
    return schema, name
end

-- Mostly a node of the forms asked for, a new field of a struct, or a new property. Now and then any node, or the item
-- just past the end of an array, whatever a call makes there.
function Builder:target(...)
    local chance = math.random(5)
    if chance == 1 then
        local node = self:pick()
        if node then return node.schema, node.path end
    elseif chance == 2 then
        local array = self:pick("array", "altText")
        if array then
            local count = self.xmp:_countArrayItems(array.schema, array.path) or 0
            return array.schema, array.path .. "[" .. (math.random(2) == 1 and count + 1 or "last()") .. "]"
        end
    end
    local node = self:pick("struct", ...)
    if node and node.form ~= "struct" or node and math.random(2) == 1 then return node.schema, node.path end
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

-- Makes a call at a path. When it succeeds the packet must bring the object back, and otherwise the object must be as
-- it was.
function Builder:call(method, schema, path, ...)
    self.calls[#self.calls + 1] = method .. "(" .. shown(pack(schema, path, ...)) .. ")"

    local succeeded = self.xmp[method](self.xmp, schema, path, ...) ~= false
    accepted[method] = (accepted[method] or 0) + (succeeded and 1 or 0)
    if succeeded then
        self:settle(schema, path)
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
        local function same(method, ...)
            equal(pack(copy[method](copy, node.schema, node.path, ...)), pack(self.xmp[method](self.xmp, node.schema,
                node.path, ...)), label)
        end
        same "_get"
        if node.form == "array" or node.form == "altText" then
            same "_countArrayItems"
            same("_getLocalizedText", "en", "en-US")
        end
    end
end

local function languages()
    local generic = math.random(4) == 1 and text(3) or choose(kGenericLanguages)
    return generic, math.random(4) == 1 and text(4) or choose(kSpecificLanguages)
end

local function list()
    local values = {}
    for i = 1, math.random(3) do values[i] = text(4) end
    return values
end

local kSteps = {
    function(builder) -- a value
        local schema, path = builder:target("simple", "qualifier", "item", "langItem")
        builder:call("_set", schema, path, text(6))
    end,
    function(builder) -- a qualifier, now and then of the item just past the end of an array, often its language
        local node = builder:pick()
        if not node then return end
        local owner, name = node.path, choose { "t", "ü中", "rdf", "xml", "odc" } .. ":" .. localName()
        if (node.form == "array" or node.form == "altText") and math.random(2) == 1 then
            owner = ("%s[%d]"):format(owner, (builder.xmp:_countArrayItems(node.schema, owner) or 0) + 1)
            if math.random(2) == 1 then name = "xml:lang" end
        end
        builder:call("_set", node.schema, owner .. "/?" .. name, text(4))
    end,
    function(builder) -- a field
        local schema, path = builder:target("item", "qualifier")
        local fieldSchema, field = choose(kSchemas), localName()
        if builder:call("_setStruct", schema, path, fieldSchema, field, text(6)) then
            builder:settle(schema, builder.xmp:_composeStructFieldPath(schema, path, fieldSchema, field))
        end
    end,
    function(builder) -- a text in one language
        local schema, path = builder:target("altText")
        local generic, specific = languages()
        builder:call("_setLocalizedText", schema, path, generic, specific, text(6))
    end,
    function(builder) -- a list
        local schema, path = builder:target("array")
        builder:call("_setStringList", schema, path, list(), math.random(2) == 1)
    end,
    function(builder) -- an item, of any form
        local schema, path = builder:target("array", "altText")
        local isStruct = math.random(3) == 1
        local value = not isStruct and text(4) or nil
        if builder:call("_appendArrayItem", schema, path, value, math.random(2) == 1, isStruct) then
            builder:settle(schema, path .. "[" .. builder.xmp:_countArrayItems(schema, path) .. "]")
        end
    end,
    function(builder) -- a deletion
        local way = math.random(5)
        local node = way == 5 and builder:pick("array", "altText") or builder:pick()
        if not node then return end
        local schema, path = node.schema, node.path
        if way == 1 then
            builder:call("_set", schema, path)
        elseif way == 2 then
            builder:call("_setStruct", schema, path, choose(kSchemas), localName())
        elseif way == 3 then
            local generic, specific = languages()
            builder:call("_setLocalizedText", schema, path, generic, specific)
        elseif way == 4 then
            builder:call("_setStringList", schema, path)
        else
            local count = builder.xmp:_countArrayItems(schema, path) or 0
            builder:call("_deleteArrayItem", schema, path, math.random(-1, count + 1))
        end
    end,
}

function Tests.setUpClass()
    assert(Xmp.registerNamespace(T, "t"))
    assert(Xmp.registerNamespace(WIDE, "ü中"))
    assert(Xmp.registerNamespace(OLD_DC, "odc"))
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
