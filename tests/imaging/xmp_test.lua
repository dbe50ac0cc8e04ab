local Check = require "Check"
local Xmp = require "QFXmpImp"
local equal, pack = Check.equal, Check.pack
local Tests = {}

local DC = "http://purl.org/dc/elements/1.1/"
local RDF = "http://www.w3.org/1999/02/22-rdf-syntax-ns#"
local XML = "http://www.w3.org/XML/1998/namespace"
local T = "urn:test/"
Xmp.registerNamespace(T, "t")

local function objectWith(properties)
    local xmp = Xmp.QFXmp()
    assert(xmp:_parse("<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' xmlns:t='urn:test/'>"
        .. "<rdf:Description>" .. properties .. "</rdf:Description></rdf:RDF>"))
    return xmp
end

local function packetOf(xmp)
    return tostring(assert(xmp:_serialize()))
end

local function failure(kind, operation, text)
    return pack(false, kind, "XMP Error in " .. operation .. ": " .. text)
end

function Tests.testStoresEachTypeAsText()
    local xmp = Xmp.QFXmp()
    for _, case in ipairs {
        { true, "True" }, { false, "False" }, { 3, "3" }, { -2 ^ 63, "-9223372036854775808" }, { 1e15, "1000000000000000" },
        { 2.5, "2.5" }, { 0.1, "0.1" }, { -1e-7, "-0.0000001" }, { "café\0cut", "café" }, { "", "" },
    } do
        equal(pack(xmp:_set(T, "p", case[1])), pack(true))
        equal(xmp:_get(T, "p"), case[2])
    end
    xmp:_set(T, "p", 5e-324)
    equal(tonumber(xmp:_get(T, "p")), 5e-324)

    equal(pack(xmp:_set(T, "p")), pack(true))
    equal(pack(xmp:_get(T, "p", "integer")), pack(nil))
    equal(pack(xmp:_hasProperty(T, "p")), pack(false))
end

function Tests.testTypedReads()
    local xmp = objectWith "<t:n> 42 </t:n><t:b>F</t:b><t:s t:n='42 ' t:hex='0x10' t:b='t' t:empty=''/>"
    equal({ xmp:_get(T, "n", "integer"), xmp:_get(T, "b", "boolean"), xmp:_get(T, "s") }, { 42, false, "" })
    equal({ xmp:_getStruct(T, "s", T, "hex", "integer"), xmp:_getStruct(T, "s", T, "b", "boolean") }, { 16, true })
    equal(pack(xmp:_getStruct(T, "s", T, "absent")), pack(nil))
    equal(pack(xmp:_get(T, "s", "boolean")), failure("BadXPath", "get", "Property must be simple"))
    equal(pack(xmp:_getStruct(T, "s", T, "n", "integer")), failure("BadParam", "get", "Invalid integer string"))
    equal(pack(xmp:_getStruct(T, "s", T, "empty", "boolean")), failure("BadParam", "get", "Empty string value"))
    equal(pack(xmp:_hasProperty("", "")), failure("BadSchema", "set", "Empty schema namespace URI"))
end

function Tests.testListsAndArrays()
    local xmp = objectWith "<t:one>v</t:one><t:none><rdf:Bag/></t:none><t:s t:f=''/>"
    equal({ xmp:_getStringList(T, "one"), xmp:_getStringList(T, "none") }, { { "v" }, {} })
    equal(pack(xmp:_getStringList(T, "absent")), pack(nil))
    equal(pack(xmp:_getStringList(T, "s")), failure("BadXPath", "getStringList", "cannot read list from struct"))

    equal(pack(xmp:_setStringList(T, "s", { "a", 2, "c" })), pack(true))
    equal(pack(xmp:_appendArrayItem(T, "s", "d")), pack())
    equal(pack(xmp:_deleteArrayItem(T, "s", 1)), pack())
    xmp:_deleteArrayItem(T, "s", -1)
    xmp:_deleteArrayItem(T, "s", 7)
    Check.raises("out of range", xmp._deleteArrayItem, xmp, T, "s", 2 ^ 32 + 1)
    equal(xmp:_getStringList(T, "s"), { "2", "c" })
    Check.contains(packetOf(xmp), "<t:s>\n    <rdf:Seq>")
    xmp:_setStringList(T, "s", { "a" }, true)
    Check.contains(packetOf(xmp), "<t:s>\n    <rdf:Bag>")
    xmp:_setStringList(T, "s", nil)
    equal(xmp:_countArrayItems(T, "s"), 0)

    xmp:_appendArrayItem(T, "events", nil, false, true)
    local event = xmp:_composeArrayItemPath(T, "events", xmp:_countArrayItems(T, "events"))
    xmp:_setStruct(T, event, DC, "date", 2017)
    local path = xmp:_composeStructFieldPath(T, event, DC, "date")
    equal({ path, xmp:_get(T, path) }, { "events[1]/dc:date", "2017" })
    xmp:_setStruct(T, event, DC, "date")
    equal({ xmp:_hasProperty(T, event), xmp:_hasProperty(T, path) }, { true, false })
end

function Tests.testLocalizedTextKeepsItsDefaultInStep()
    -- Each case: the items before, the call's generic language, specific language and text, the items after.
    for _, case in ipairs {
        { "", "", "EN-us", "N", "x-default=N en-US=N" },
        { "", nil, nil, "N", "x-default=N" },
        { "x-default=a", "", "de", "N", "x-default=N de=N" },
        { "x-default=a de=b", "", "fr", "N", "x-default=a de=b fr=N" },
        { "x-default=a de=a fr=b it=a", nil, nil, "N", "x-default=N de=N fr=b it=N" },
        { "x-default=a de=a it=a", "", "de", "N", "x-default=N de=N it=a" },
        { "x-default=a de=b", "", "de", "N", "x-default=a de=N" },
        { "x-default=a en-US=a eng=b", "en", "en-GB", "N", "x-default=N en-US=N eng=b" },
        { "en-US=a en=b", "en", "en-GB", "N", "en-US=a en=b en-GB=N" },
        { "de=a", "", "de", "N", "x-default=N de=N" },
        { "de=a", nil, nil, "N", "x-default=N de=a" },
        { "x-default=a de=a fr=b", "", "de", nil, "fr=b" },
        { "x-default=a de=a fr=b", "", "fr", nil, "x-default=a de=a" },
        { "x-default=a fr=b de=a it=a", nil, nil, nil, "fr=b it=a" },
        { "en-US=a", "en", "en-GB", nil, "en-US=a" },
    } do
        local items = case[1]:gsub("(%S+)=(%S+)", "<rdf:li xml:lang='%1'>%2</rdf:li>")
        local xmp = objectWith(items ~= "" and "<t:l><rdf:Alt>" .. items .. "</rdf:Alt></t:l>" or "")
        equal(pack(xmp:_setLocalizedText(T, "l", case[2], case[3], case[4])), pack(true))
        local after = xmp:_getStringList(T, "l")
        for i, text in ipairs(after) do after[i] = xmp:_get(T, "l[" .. i .. "]/?xml:lang") .. "=" .. text end
        equal(table.concat(after, " "), case[5], case[1])
    end
end

function Tests.testLocalizedTextFallsBack()
    local xmp = objectWith "<t:l><rdf:Alt><rdf:li xml:lang='de'>d</rdf:li><rdf:li xml:lang='en-US'>e</rdf:li></rdf:Alt></t:l>"
    equal(pack(xmp:_getLocalizedText(T, "l", "EN", "en-GB")), pack("e", "en-US"))
    equal(pack(xmp:_getLocalizedText(T, "l", "", "fr")), pack("d", "de"))
    xmp:_setLocalizedText(T, "l", nil, nil, "x")
    equal(pack(xmp:_getLocalizedText(T, "l", "fr", "fr-CA")), pack("x", "x-default"))
    equal(pack(xmp:_getLocalizedText(T, "absent")), pack(nil, nil))
    equal(pack(objectWith("<t:l><rdf:Alt><rdf:li>plain</rdf:li></rdf:Alt></t:l>"):_getLocalizedText(T, "l")),
        failure("BadXPath", "getLocalizedText", "Localized text array is not alt-text"))
end

function Tests.testAltTextItemsStayTextsInALanguage()
    local xmp = Xmp.QFXmp()
    assert(xmp:_setLocalizedText(T, "caption", "", "en-US", "Hello"))
    local before = packetOf(xmp)
    local notSimple, noLanguage = "Alt-text array item is not simple", "Alt-text array item has no language qualifier"
    -- Each case: a method, its arguments after the schema, and the refusal. The array has two items.
    for _, case in ipairs {
        { "setStruct", { "caption[1]", T, "f", "v" }, notSimple },
        { "setStringList", { "caption[2]", { "a" } }, notSimple },
        { "setLocalizedText", { "caption[last()]", "", "de", "v" }, notSimple },
        { "appendArrayItem", { "caption", nil, false, true }, notSimple },
        { "appendArrayItem", { "caption", "plain" }, noLanguage },
        { "set", { "caption[3]", "plain" }, noLanguage },
        { "set", { "caption[3]/?t:q", "q" }, noLanguage },
        { "set", { "caption[3]/t:f", "v" }, noLanguage },
        { "setStruct", { "caption[3]", T, "f", "v" }, noLanguage },
        { "setLocalizedText", { "caption[3]", "", "de", "v" }, noLanguage },
        { "set", { "caption[1]/?xml:lang" }, noLanguage },
        { "setStruct", { "caption[2]/?xml:lang", T, "f" }, noLanguage },
        { "setLocalizedText", { "caption[2]/?xml:lang", "", "de" }, noLanguage },
    } do
        equal(pack(xmp["_" .. case[1]](xmp, T, unpack(case[2], 1, 5))), failure("BadXPath", case[1], case[3]), case[1])
        equal(packetOf(xmp), before, case[1])
    end

    -- An alias leads to the default item of dc:title.
    local PDF = "http://ns.adobe.com/pdf/1.3/"
    assert(xmp:_setLocalizedText(DC, "title", "", "de", "Titel"))
    local withTitle = packetOf(xmp)
    equal(pack(xmp:_setStruct(PDF, "Title", T, "f", "v")), failure("BadXPath", "setStruct", notSimple))
    equal(pack(xmp:_setStringList(PDF, "Title", { "a" })), failure("BadXPath", "setStringList", notSimple))
    equal(packetOf(xmp), withTitle)

    -- What an item of alt-text may still be given.
    assert(xmp:_set(T, "caption[2]", "Hi"))
    assert(xmp:_set(T, "caption[2]/?t:q", "q"))
    assert(xmp:_setStruct(T, "caption[2]/?t:q", T, "f", "v"))
    assert(xmp:_set(T, "caption[2]/?xml:lang", "EN-gb"))
    -- A path one past the last item that gives the new item its language.
    assert(xmp:_set(T, "caption[3]/?xml:lang", "it"))
    local copy = Xmp.QFXmp()
    assert(copy:_parse(packetOf(xmp)))
    for _, object in ipairs { xmp, copy } do
        equal(pack(object:_getLocalizedText(T, "caption", "en", "en-US")), pack("Hi", "en-GB"))
        equal(pack(object:_getLocalizedText(T, "caption", "", "it")), pack("", "it"))
        equal(object:_getStruct(T, "caption[2]/?t:q", T, "f"), "v")
    end
end

function Tests.testTheObsoleteDublinCoreNamespaceHoldsNothing()
    -- A packet reads this namespace as Dublin Core, so what is set in it would come back there.
    local OLD_DC = "http://purl.org/dc/1.1/"
    equal(Xmp.registerNamespace(OLD_DC, "odc"), true)
    local xmp = objectWith "<t:s t:f='1'/><t:p>v</t:p>"
    local before = packetOf(xmp)
    local refusal = "The obsolete Dublin Core namespace can't hold properties, fields or qualifiers"
    for _, case in ipairs {
        { "set", OLD_DC, "note", "kept" },
        { "set", T, "p/?odc:q", "v" },
        { "set", T, "s/odc:inner/t:f", "v" },
        { "setStruct", T, "s", OLD_DC, "f", "v" },
        { "setStruct", OLD_DC, "s", T, "f", "v" },
        { "setLocalizedText", OLD_DC, "title", "", "de", "v" },
        { "setStringList", OLD_DC, "list", { "a" } },
        { "appendArrayItem", OLD_DC, "list", "a" },
    } do
        equal(pack(xmp["_" .. case[1]](xmp, unpack(case, 2, 7))), failure("BadSchema", case[1], refusal), case[1])
    end
    equal(packetOf(xmp), before)
    equal(pack(xmp:_set(OLD_DC, "note")), pack(true))
    equal(xmp:_get(OLD_DC, "note"), nil)
end

function Tests.testSettersReplaceAnotherForm()
    local xmp = objectWith "<t:a t:f=''/><t:b>v</t:b><t:c><rdf:Bag/></t:c><t:d>v</t:d><t:e>v</t:e>"
    xmp:_set(T, "a", "text")
    xmp:_setStruct(T, "b", T, "f", "field")
    xmp:_setLocalizedText(T, "c", nil, nil, "title")
    equal({ xmp:_get(T, "a"), xmp:_get(T, "b/t:f"), (xmp:_getLocalizedText(T, "c")) }, { "text", "field", "title" })
    xmp:_setStruct(T, "d", T, "f", nil)
    xmp:_setLocalizedText(T, "e", "", "de", nil)
    equal({ xmp:_hasProperty(T, "d"), xmp:_hasProperty(T, "e") }, { false, false })
end

function Tests.testAReplacedItemSparesItsNeighbour()
    local xmp = Xmp.QFXmp()
    xmp:_setStringList(T, "list", { "first", "neighbour" })
    assert(xmp:_setStruct(T, "list[1]", T, "f", "field"))
    assert(xmp:_setStringList(T, "list[1]", { "inner" }))
    assert(xmp:_setLocalizedText(T, "list[1]", nil, nil, "title"))
    assert(xmp:_set(T, "list[1]", "text"))
    equal(xmp:_getStringList(T, "list"), { "text", "neighbour" })

    local BASIC = "http://ns.adobe.com/xap/1.0/"
    xmp:_appendArrayItem(DC, "creator", nil, false, true)
    xmp:_appendArrayItem(DC, "creator", "neighbour")
    assert(xmp:_set(BASIC, "Author", "by alias"))
    equal(xmp:_getStringList(DC, "creator"), { "by alias", "neighbour" })
end

function Tests.testAFailedCallChangesNothing()
    local xmp = objectWith "<t:s t:f='1'/><t:text t:q='q' rdf:value='v'/><t:list><rdf:Seq><rdf:li t:f='1'/></rdf:Seq></t:list>"
    xmp:_setStringList(DC, "subject", { "alone in its schema" })
    xmp:_set("http://ns.vexor.example/raw/1.0/", "Exposure", 1)
    local before = packetOf(xmp)
    local bad, badText = "\255", "Invalid UTF-8 sequence length"
    local function refuses(kind, text, operation, ...)
        equal(pack(xmp["_" .. operation](xmp, ...)), failure(kind, operation, text))
        equal(packetOf(xmp), before, text)
    end

    refuses("BadValue", "Bad lua type", "set", T, "s", {})
    for _, number in ipairs { 0 / 0, math.huge, 2 ^ 63 } do
        refuses("BadValue", "Number is out of range", "set", T, "s", number)
    end
    refuses("BadParam", badText, "set", DC, "subject", bad)
    refuses("BadParam", badText, "set", T, "list[1]", bad)
    refuses("BadXPath", "Specified property does not exist", "set", T, "list[t:f='1']", "x")
    refuses("BadSchema", "Unregistered schema namespace URI", "setStruct", T, "text", "urn:nobody", "f", 1)
    refuses("BadXPath", "Empty field name", "setStruct", T, "text", T, "", nil)
    refuses("BadParam", badText, "setStruct", T, "text/?t:q", T, "f", bad)
    refuses("BadParam", "Empty specific language", "setLocalizedText", T, "text", "", "", nil)
    refuses("BadParam", badText, "setLocalizedText", T, "text", "", bad, "x")
    refuses("BadParam", badText, "setStringList", DC, "subject", { "fine", bad })
    refuses("BadValue", "values are not all strings", "setStringList", T, "s", { "fine", true })
    refuses("BadValue", "values are not all strings", "setStringList", T, "s", "no table")
    refuses("BadValue", "array must have at least one string", "setStringList", T, "s", {})
    refuses("BadOptions", "Structs and arrays can't have string values", "appendArrayItem", T, "new", "x", false, true)
    refuses("BadXML", "XML nesting too deep", "parse", ("<a>"):rep(2000))
    refuses("BadParam", "Null parse buffer", "parse", xmp:_serialize())

    Check.raises("string expected", xmp._setLocalizedText, xmp, T, "text", nil, nil, {})
    Check.raises("string expected", xmp._set, xmp, T)
    Check.raises("bad argument", xmp._get, xmp, T, "text", "float")
    equal(packetOf(xmp), before)
end

function Tests.testWhatIsNoPacketEmptiesTheObject()
    for _, arguments in ipairs { {}, { "<not XMP" }, { 12 } } do
        local xmp = objectWith "<t:a/>"
        equal(pack(xmp:_parse(arguments[1])), pack(true))
        equal(xmp:_hasProperty(T, "a"), false)
    end
end

function Tests.testNamesAreThoseThatAPacketCanCarry()
    local xmp = objectWith "<t:p>text</t:p>"
    local before = packetOf(xmp)
    -- U+2C00 and U+1F600 became name characters only in the fifth edition of XML, which the reader does not know.
    for _, name in ipairs { "p\226\176\128x", "p\240\159\152\128" } do
        equal(pack(xmp:_set(T, name, "v")), failure("BadXPath", "set", "Bad XML name"))
        equal(pack(xmp:_set(T, "p/?t:" .. name, "v")), failure("BadXPath", "set", "Bad XML name"))
        equal(pack(xmp:_setStruct(T, "s", T, name, "v")), failure("BadXPath", "setStruct", "Bad XML name"))
        Check.raises("Bad XML name", Xmp.registerNamespace, "urn:fifth", name)
    end
    equal(packetOf(xmp), before)

    assert(xmp:_set(T, "\228\184\173", "v"))
    local copy = Xmp.QFXmp()
    assert(copy:_parse(packetOf(xmp)))
    equal({ copy:_get(T, "\228\184\173"), copy:_get(T, "p") }, { "v", "text" })
end

function Tests.testRDFSyntaxNamesNameNoProperty()
    local xmp = objectWith "<t:p>text</t:p><t:s t:f='1'/>"
    local before = packetOf(xmp)
    for _, name in ipairs {
        "about", "li", "parseType", "resource", "ID", "nodeID", "datatype", "value", "bagID", "Description", "RDF",
        "aboutEach", "aboutEachPrefix",
    } do
        local function refused(operation, ...)
            equal(pack(xmp["_" .. operation](xmp, ...)),
                failure("BadXPath", operation, "RDF syntax names can't be properties, fields or qualifiers"), name)
        end
        refused("set", RDF, name, "v")
        refused("set", T, "p/?rdf:" .. name, "v")
        refused("setStruct", T, "s", RDF, name, "v")
        refused("setLocalizedText", RDF, name, "", "de", "v")
        refused("setStringList", T, "s/rdf:" .. name, { "v" })
        refused("appendArrayItem", RDF, name, "v")
    end
    -- A packet turns xml:lang into a language, which the reader normalises.
    local onlyQualifier = "xml:lang can only be a qualifier"
    equal(pack(xmp:_setStruct(T, "s", XML, "lang", "v")), failure("BadXPath", "setStruct", onlyQualifier))
    equal(pack(xmp:_set(XML, "lang", "V")), failure("BadXPath", "set", onlyQualifier))
    -- A packet drops a top-level iX:changes, whatever it holds.
    local IX, dropped = "http://ns.adobe.com/iX/1.0/", "iX:changes can't be a property"
    equal(pack(xmp:_set(IX, "changes", "v")), failure("BadXPath", "set", dropped))
    equal(pack(xmp:_setStringList(IX, "changes", { "a" })), failure("BadXPath", "setStringList", dropped))
    equal(pack(xmp:_setStruct(IX, "changes", T, "f", "v")), failure("BadXPath", "setStruct", dropped))
    assert(xmp:_setStruct(T, "s", IX, "changes", "kept"))
    assert(xmp:_setStruct(T, "s", IX, "changes"))
    equal(packetOf(xmp), before)

    for _, name in ipairs { "_1", "type", "Seq", "first" } do
        assert(xmp:_set(RDF, name, "v"))
        assert(xmp:_set(T, "p/?rdf:" .. name, "q"))
        assert(xmp:_setStruct(T, "s", RDF, name, "f"))
    end
    assert(xmp:_set(T, "p/?xml:lang", "DE"))
    local copy = Xmp.QFXmp()
    assert(copy:_parse(packetOf(xmp)))
    equal(packetOf(copy), packetOf(xmp))
    equal({ copy:_get(RDF, "type"), copy:_get(T, "p/?rdf:Seq"), copy:_get(T, "s/rdf:_1"), copy:_get(T, "p/?xml:lang") },
        { "v", "q", "f", "de" })
end

function Tests.testALanguageHoldsOnlyText()
    local xmp = objectWith "<t:p xml:lang='en'>text</t:p>"
    local before = packetOf(xmp)
    -- Each case: a method and its arguments after the schema.
    for _, case in ipairs {
        { "set", "p/?xml:lang/?t:q", "v" },
        { "setStruct", "p/?xml:lang", T, "f", "v" },
        { "setStringList", "p/?xml:lang", { "a" } },
        { "setLocalizedText", "p/?xml:lang", "", "de", "v" },
        { "appendArrayItem", "p/?xml:lang", "v" },
    } do
        equal(pack(xmp["_" .. case[1]](xmp, T, unpack(case, 2))),
            failure("BadXPath", case[1], "xml:lang qualifier can only hold text"), case[1])
    end
    equal(packetOf(xmp), before)
end

function Tests.testALanguageWrittenAsAnElementIsNormalized()
    local xmp = objectWith("<t:l><rdf:Alt><rdf:li xml:lang='x-default'>text</rdf:li><rdf:li rdf:parseType='Resource'>"
        .. "<rdf:value>US text</rdf:value><xml:lang>EN-us</xml:lang></rdf:li></rdf:Alt></t:l>")
    equal(pack(xmp:_getLocalizedText(T, "l", "", "en-US")), pack("US text", "en-US"))
    assert(xmp:_setLocalizedText(T, "l", "", "en-US", "new"))
    equal(xmp:_getStringList(T, "l"), { "text", "new" })
end

function Tests.testClosing()
    local xmp = Xmp.QFXmp()
    equal(pack(xmp:_close()), pack(true))
    for _, method in ipairs { "_close", "_parse", "_get", "_composeArrayItemPath" } do
        equal(pack(xmp[method](xmp)), pack(false, "Closed", "DirectObject has been closed"))
    end
    equal({ Xmp.isXmp(xmp), Xmp.isXmp(), Xmp.isXmp "text", Xmp.isXmp(io.stdout) }, { true, false, false, false })
end

function Tests.testRegisterNamespace()
    equal({ Xmp.registerNamespace("urn:mine", "mine"), Xmp.registerNamespace("urn:other", "mine") }, { true, false })
    equal(Xmp.QFXmp():_composeStructFieldPath(T, "s", "urn:other", "f"), "s/mine_1_:f")
    Check.raises("Empty suggested prefix", Xmp.registerNamespace, "urn:x", "")
    Check.raises("Empty namespace URI", Xmp.registerNamespace, "", "x")
    Check.raises("Bad XML name", Xmp.registerNamespace, "urn:x", "a b")
    Check.raises("Bad namespace URI", Xmp.registerNamespace, "http://www.w3.org/2000/xmlns/", "x")
    Check.raises("overlong form", Xmp.registerNamespace, "urn:\192\128", "x")
end

return Tests
