local Check = require "Check"
local Data = require "KSDataImp"
local Strings = require "KSStringUtilsImp"
local Tests = {}

function Tests.testCaseAndTrimmingGoByCodeUnit()
    for _, case in ipairs {
        { "upper", "éß𐐨z\0cut", "Éß𐐨Z" },
        { "lower", "ÉΣ\255", "éσ\239\191\189" },
        { "trim", "\194\160\t a b\194\133\n", "a b" },
        { "trim", " \t ", "" },
        { "trim", 12, "12" },
    } do
        Check.equal(Strings[case[1]](case[2]), case[3], case[1])
    end
    Check.raises("bad argument #1", Strings.lower, {})
end

function Tests.testCollation()
    local ascending = { "", "10", "9", "ABC", "abc", "abcd", "ABD", "É", "é", "😀", "Ａ" }
    for i, a in ipairs(ascending) do
        for j, b in ipairs(ascending) do
            Check.equal(Strings.i18n_collate(a, b), i < j and -1 or i > j and 1 or 0, a .. " and " .. b)
        end
    end
end

function Tests.testBase64RoundTrips()
    for bytes, text in pairs { [""] = "", f = "Zg==", fo = "Zm8=", foobar = "Zm9vYmFy", ["\0\255\254\251"] = "AP/++w==" } do
        Check.equal({ Strings.encodeBase64(bytes), Strings.encodeBase64(Data.make(bytes)) }, { text, text })
        Check.equal(Strings.decodeBase64(text), bytes)
        local blob = Strings.decodeBase64(text, "blob")
        Check.equal({ Data.isData(blob), tostring(blob) }, { true, bytes })
    end
end

function Tests.testBase64OfBadInput()
    for text, bytes in pairs { Zm8 = "", ["===="] = "\0", ["Zm=v"] = "f`/", ["!!!!"] = "\0\0\0" } do
        Check.equal(Strings.decodeBase64(text), bytes, text)
    end
    Check.equal(Strings.encodeBase64(12), "")
    Check.raises("Can not create a data object from a NULL pointer", Strings.decodeBase64, "Zm8", "blob")
    Check.raises("Assertion failed: lua_gettop( L ) == 1", Strings.encodeBase64, "a", "b")
    Check.raises("Assertion failed: lua_gettop( L ) == 1 || lua_gettop( L ) == 2", Strings.decodeBase64)
end

return Tests
