local Check = require "Check"
local blonde = require "blondeImp"
local Tests = {}

local function stream(body)
    return "y\1" .. body
end

local function nested(levels)
    local value = {}
    for _ = 2, levels do value = { value } end
    return value
end

local negativeZero = -1 / math.huge

function Tests.testEachValueHasItsShortestForm()
    local forms = {
        { nil, "z" }, { true, "t" }, { false, "f" },
        { 0, "\0" }, { 100, "\100" }, { -100, "\156" },
        { 101, "i\101\0" }, { -101, "i\155\255" }, { 32767, "i\255\127" }, { -32768, "i\0\128" },
        { 32768, "l\0\128\0\0" }, { 2 ^ 31 - 1, "l\255\255\255\127" }, { -2 ^ 31, "l\0\0\0\128" },
        { 2 ^ 31, "n\0\0\0\0\0\0\224\65" }, { 0.5, "n\0\0\0\0\0\0\224\63" },
        { negativeZero, "n\0\0\0\0\0\0\0\128" }, { math.huge, "n\0\0\0\0\0\0\240\127" },
        { "", "\128" }, { "a\0b", "\131a\0b" },
        { ("x"):rep(27), "\155" .. ("x"):rep(27) }, { ("x"):rep(28), "s\28" .. ("x"):rep(28) },
        { ("x"):rep(40000), "sl\64\156\0\0" .. ("x"):rep(40000) },
        { {}, "kx" }, { { "a", { n = 1 } }, "k\1\129a\2k\129n\1xx" },
    }
    for i, form in ipairs(forms) do
        Check.equal(blonde.encode(form[1]), stream(form[2]), i)
        Check.equal(Check.pack(blonde.decode(stream(form[2]))), Check.pack(form[1]), i)
    end
    Check.equal(1 / blonde.decode(blonde.encode(negativeZero)), -math.huge)
    Check.equal(blonde.decode(blonde.encode { 0 / 0, 1e300 }), { 0 / 0, 1e300 })
end

function Tests.testNoValuesOrSeveralAreATuple()
    Check.equal(blonde.encode(), stream "p\0")
    Check.equal(blonde.encode(1, nil, 3), stream "p\3\1z\3")
    Check.equal(Check.pack(blonde.decode(stream "p\0")), { n = 0 })
    Check.equal(Check.pack(blonde.decode(stream "p\3\1z\3")), Check.pack(1, nil, 3))
end

function Tests.testLargeMixedTableComesBack()
    local value = { name = ("long "):rep(50), [true] = false, [0.5] = -7 }
    for i = 1, 500 do
        value[i] = { id = i * 1000, tags = { "a", "b" } }
        value["key" .. i] = i / 3
    end
    Check.equal(blonde.decode(blonde.encode(value)), value)
    Check.equal(blonde.decode(blonde.encode_stable_output(value)), value)
end

function Tests.testStableOutputSortsKeysByTypeThenValue()
    local value = { b = 1, a = { z = 1, y = 2 }, B = 5, [10] = 3, [-1.5] = 4, [true] = 6, [false] = 7 }
    Check.equal(blonde.encode_stable_output(value, "ignored"),
        stream "kf\7t\6n\0\0\0\0\0\0\248\191\4\10\3\129B\5\129ak\129y\2\129z\1x\129b\1x")

    Check.equal(blonde.encode_stable_output { [{}] = 1 }, stream "kkx\1x")
    Check.raises("tables may not be used as table keys", blonde.encode_stable_output, { [{}] = 1, 2 })
    Check.raises("unable to encode value of type function", blonde.encode_stable_output, { [print] = 1, [next] = 2 })
end

function Tests.testRefusesWhatHasNoEncoding()
    local cycle = {}
    cycle.self = cycle
    local named = setmetatable({}, { __tostring = function() return "a photo" end })
    for _, case in ipairs {
        { { print }, "blonde_encode: unable to encode value of type function" },
        { coroutine.create(function() end), "blonde_encode: unable to encode value of type thread" },
        { newproxy(), "blonde_encode: unable to encode value of type userdata" },
        { named, "has a metatable attached to it and there is no suitable custom encoder for it: a photo" },
        { cycle, "blonde_encode: table is nested too deeply (infinite recursion?)" },
        { nested(20), "blonde_encode: table is nested too deeply (infinite recursion?)" },
    } do
        Check.raises(case[2], blonde.encode, case[1])
    end
    Check.equal(blonde.decode(blonde.encode(nested(19))), nested(19))
end

function Tests.testReadsFormsThatNoWriterMakes()
    for i, case in ipairs {
        { "sn\0\0\0\0\0\0\4\64ab", "ab" }, -- a length of 2.5
        { "sp\1\2ab", "ab" },
        { "k\1\2\1\3x", { 3 } }, -- the later pair wins
        { "k\1p\0\2\3x", { [2] = 3 } }, -- a pair of one value is dropped
        { "kp\3\1\2\3\4x", { 2 } }, -- a pair of four keeps the first two
        { "p\3p\2\1\2p\0p\2\3\4", 1, nil, 3, 4 }, -- only a tuple's last value may be several
    } do
        Check.equal({ blonde.decode(stream(case[1])) }, { unpack(case, 2, table.maxn(case)) }, i)
    end
    Check.equal(blonde.decode(stream(("k\1"):rep(199) .. "k" .. ("x"):rep(200))), nested(200))
end

function Tests.testHostileBytesGetTheirError()
    for _, case in ipairs {
        { "x\1z", "cannot decode data that does not specify BLONDE version" },
        { "y\2z", "cannot decode data encoded with a different BLONDE version" },
        { stream "zz", "BLONDE byte stream has unexpected extra data at EOF" },
        { stream "e", "did not understand value type marker" },
        { stream "k\1x", "did not understand value type marker" },
        { stream "s\1291x", "BLONDE_LONG_STRING marker not followed by numeric length" },
        { stream "sp\0", "BLONDE_LONG_STRING marker not followed by numeric length" },
        { stream "s\255", "cannot append negative number of bytes" },
        { stream "sn\0\0\0\0\0\0\248\127", "cannot append negative number of bytes" },
        { stream "sl\255\255\255\127ab", "unexpected end of string" },
        { stream "pt", "# values marker missing from tuple encoding" },
        { stream "pl\255\255\255\127", "out of stack space" },
        { stream "pn\0\0\0\0\0\0\240\127", "out of stack space" },
        { stream "u\1a", "data includes a userdata value, but no custom decoder was provided" },
        { stream(("k\1"):rep(200) .. "k" .. ("x"):rep(201)), "data is nested too deeply" },
        { stream(("k"):rep(1e6)), "data is nested too deeply" },
        { stream(("s"):rep(1e6)), "data is nested too deeply" },
        { stream(("p"):rep(1e6)), "data is nested too deeply" },
        { stream(("p\1"):rep(1e6)), "data is nested too deeply" },
    } do
        Check.raises("blonde_decode: " .. case[2], blonde.decode, case[1])
    end
    Check.raises("table index is nil", blonde.decode, stream "kz\1x")
    Check.raises("string expected, got number", blonde.decode, 121)
end

function Tests.testAStreamCutAnywhereSaysSo()
    local whole = blonde.encode({ 1000, 100000, 0.5, short = ("x"):rep(200), { true } }, "last")
    for length = 0, #whole - 1 do
        Check.raises("blonde_decode: unexpected end of string", blonde.decode, whole:sub(1, length))
    end
end

return Tests
