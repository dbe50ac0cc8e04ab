-- Reads a photo's sidecar, changes its keywords, title and history, and writes it again. What the script does not know
-- of, here a print lab's own property, is kept.

local Xmp = require "QFXmpImp"

local DC = "http://purl.org/dc/elements/1.1/"
local EDIT = "http://ns.vexor.example/edit/1.0/"

local kSidecar = [[
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
 <rdf:Description xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:lab="https://lab.example/ns#" lab:paper="matte">
  <dc:subject><rdf:Bag><rdf:li>dunes</rdf:li></rdf:Bag></dc:subject>
  <dc:title><rdf:Alt><rdf:li xml:lang="x-default">Dunes at dawn</rdf:li><rdf:li xml:lang="de">Dünen</rdf:li></rdf:Alt></dc:title>
 </rdf:Description>
</rdf:RDF>]]

local xmp = Xmp.QFXmp()
assert(xmp:_parse(kSidecar))
print(xmp:_getLocalizedText(DC, "title", "de", "de-AT"))

local keywords = xmp:_getStringList(DC, "subject")
keywords[#keywords + 1] = "sand"
assert(xmp:_setStringList(DC, "subject", keywords, true))
assert(xmp:_setLocalizedText(DC, "title", "fr", "fr-FR", "Dunes à l'aube"))

xmp:_appendArrayItem(EDIT, "Steps", nil, false, true)
assert(xmp:_setStruct(EDIT, "Steps[last()]", EDIT, "Exposure", 0.25))

local packet = tostring(assert(xmp:_serialize()))
print((packet:gsub("\n[ \n]+<%?xpacket", "\n<?xpacket"))) -- without the padding
xmp:_close()
