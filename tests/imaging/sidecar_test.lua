-- A sidecar goes in and out, judged by a general RDF parser.

local Check = require "Check"
local Xmp = require "QFXmpImp"
local Tests = {}

local DC = "http://purl.org/dc/elements/1.1/"
local LAB = "https://lab.example/ns#"

--- The URI that the library has for a standard prefix.
local function uriOf(prefix)
    local probe = Xmp.QFXmp()
    probe:_set(DC, "source/" .. prefix .. ":probe", "")
    return tostring(probe:_serialize()):match("xmlns:" .. prefix .. '="(.-)"')
end

local kSidecar = ([[
<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="$x">
 <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
  <rdf:Description rdf:about="" xmlns:dublin="$dc" xmlns:xmp="$xmp" xmp:Rating="3">
   <dublin:subject><rdf:Bag><rdf:li>dunes</rdf:li><rdf:li>sand &amp; wind</rdf:li></rdf:Bag></dublin:subject>
   <dublin:title><rdf:Alt>
    <rdf:li xml:lang="x-default">Dunes at dawn</rdf:li>
    <rdf:li xml:lang="de">Dünen im Morgengrauen</rdf:li>
    <rdf:li xml:lang="ja">夜明けの砂丘</rdf:li>
   </rdf:Alt></dublin:title>
  </rdf:Description>
  <rdf:Description rdf:about="" xmlns:mm="$xmpMM" xmlns:stEvt="$stEvt" xmlns:lab="https://lab.example/ns#">
   <mm:History><rdf:Seq>
    <rdf:li stEvt:action="created" stEvt:when="2017-05-06T05:12:00+02:00"/>
    <rdf:li rdf:parseType="Resource"><stEvt:action>saved</stEvt:action><stEvt:changed>/metadata</stEvt:changed></rdf:li>
   </rdf:Seq></mm:History>
   <lab:paper rdf:parseType="Resource"><rdf:value>Baryta "300"</rdf:value><lab:finish>matte</lab:finish></lab:paper>
   <lab:order rdf:resource="https://lab.example/orders?id=7&amp;copy=1"/>
   <lab:crop><rdf:Description lab:top="0.1"><lab:ratios><rdf:Seq><rdf:li>3:2</rdf:li></rdf:Seq></lab:ratios></rdf:Description></lab:crop>
  </rdf:Description>
 </rdf:RDF>
</x:xmpmeta>
<?xpacket end="w"?>]]):gsub("%$(%a+)", uriOf)

--- The triples of a packet as a set. Blank nodes are numbered by chance, so each is named by the predicates that lead
--- to it: the keys are "predicate predicate ... object".
local function statementsOf(folder, packet)
    local file = Check.writeFile(folder .. "/photo.xmp", packet)
    local triples = Check.output("rapper", "-q", "-i", "rdfxml", "-o", "ntriples", "-f", "scanForRDF", file, "urn:photo")
    local about, unreached = {}, 0
    for subject, predicate, object in triples:gmatch("(%S+) <(%S+)> ([^\n]*) %.") do
        about[subject] = about[subject] or {}
        table.insert(about[subject], { predicate, object })
        unreached = unreached + 1
    end

    local statements = {}
    local function collect(subject, way)
        for _, pair in ipairs(about[subject]) do
            local onward = way .. pair[1] .. " "
            unreached = unreached - 1
            if pair[2]:find "^_:" then collect(pair[2], onward) else statements[onward .. pair[2]] = true end
        end
    end
    collect("<urn:photo>", "")
    Check.equal(unreached, 0)
    return statements
end

function Tests.testOnlyTheEditChangesTheTriples(t)
    local folder = Check.tempFolder(t)
    local MM, EVENT, BASIC = uriOf "xmpMM", uriOf "stEvt", uriOf "xmp"
    local xmp = Xmp.QFXmp()
    assert(xmp:_parse(kSidecar))
    local expected = statementsOf(folder, kSidecar)
    Check.equal(statementsOf(folder, tostring(xmp:_serialize())), expected)

    xmp:_set(BASIC, "Rating", 5)
    xmp:_appendArrayItem(DC, "subject", "<new>")
    xmp:_setLocalizedText(DC, "title", "", "de", "Sand")
    xmp:_appendArrayItem(MM, "History", nil, false, true)
    xmp:_setStruct(MM, "History[last()]", EVENT, "action", "printed")
    xmp:_set(LAB, "paper/?lab:finish", "gloss")
    local written = tostring(xmp:_serialize())

    local RDF = " http://www.w3.org/1999/02/22-rdf-syntax-ns#"
    local function change(way, old, new)
        if old then
            assert(expected[way .. " " .. old], way)
            expected[way .. " " .. old] = nil
        end
        expected[way .. " " .. new] = true
    end
    change(BASIC .. "Rating", '"3"', '"5"')
    change(DC .. "subject" .. RDF .. "_3", nil, '"<new>"')
    change(DC .. "title" .. RDF .. "_2", [["D\u00FCnen im Morgengrauen"@de]], '"Sand"@de')
    change(MM .. "History" .. RDF .. "_3 " .. EVENT .. "action", nil, '"printed"')
    change(LAB .. "paper " .. LAB .. "finish", '"matte"', '"gloss"')
    Check.equal(statementsOf(folder, written), expected)

    assert(xmp:_parse(written))
    Check.equal(tostring(xmp:_serialize()), written)
end

function Tests.testLineEndsInAnAttributeSurviveAnotherParser(t)
    local xmp, text = Xmp.QFXmp(), "a\tb\r\nc"
    xmp:_set(DC, "source", text)
    local file = Check.writeFile(Check.tempFolder(t) .. "/photo.xmp", tostring(xmp:_serialize()))
    Check.equal(Check.output("xmllint", "--xpath", "string(//@*[local-name()='source'])", file), text)
end

return Tests
