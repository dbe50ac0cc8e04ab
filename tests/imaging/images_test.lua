local Check = require "Check"
local ImageUtils = require "KSImageUtils"
local Jpeg = require "KSJpegDecodeService"
local KSData = require("KSDataImp").make
local equal, pack = Check.equal, Check.pack
local Tests = {}

local function sizesOf(bytes)
    return { Jpeg.decodeWidthHeightPlanesReferenceSize(KSData(bytes)) }
end

local function bigEndian(number, width)
    if width == 0 then return "" end
    return bigEndian(math.floor(number / 256), width - 1) .. string.char(number % 256)
end

local function segment(code, payload)
    return string.char(0xFF, code) .. bigEndian(#payload + 2, 2) .. payload
end

local function frame(code, width, height)
    return segment(code, "\8" .. bigEndian(height, 2) .. bigEndian(width, 2) .. "\3")
end

local function reference(width, height)
    return segment(0xE1, "com.vexor.lantrova.reference_size\0" .. bigEndian(width, 4) .. bigEndian(height, 4))
end

function Tests.testThumbnailSizes()
    for _, case in ipairs {
        { 1.5, false, false, 192, 128 }, { "20", false, false, 2000, 100 }, { 0.5, false, false, 64, 128 },
        { 0.5, false, true, 80, 160 }, { 0.9, nil, 0, 128, 142 }, { 0.5, true, true, 42, 84 },
        { 14, true, false, 1000, 71 }, { math.huge, false, false, 2000, 1 }, { 1e-300, false, false, 1, 128 },
        { -1, true, false, 73, 73 }, { "wide", true, true, 56, 56 }, { 0 / 0, false, true, 128, 128 },
    } do
        equal({ ImageUtils.thumbnailSizeForAspectRatio(case[1], case[2], case[3]) }, { case[4], case[5] }, case[1])
    end
    equal(ImageUtils.useNewLayout(), true)
end

function Tests.testFilesOfAnotherEncoder(t)
    local folder = Check.tempFolder(t)
    local source = Check.writeFile(folder .. "/in.ppm", "P6 301 17 255\n" .. ("\200\100\0"):rep(301 * 17))
    for option, expected in pairs {
        ["-baseline"] = { 301, 17, 3 }, ["-progressive"] = { 301, 17, 3 }, ["-grayscale"] = { 301, 17, 1 },
        ["-arithmetic"] = {},
    } do
        Check.output("cjpeg", option, "-outfile", folder .. "/out.jpg", source)
        local bytes = Check.readFile(folder .. "/out.jpg")
        equal(sizesOf(bytes), expected, option)

        local _, scan = bytes:find("\255\218", 1, true)
        for length = 0, scan do equal(sizesOf(bytes:sub(1, length)), length == scan and expected or {}, length) end
    end
end

function Tests.testOddHeaders()
    local good = frame(0xC1, 640, 480)
    for label, case in pairs {
        ["reference size"] = { reference(4e9, 3000) .. good, { 640, 480, 3, 4e9, 3000 } },
        ["empty reference size"] = { good .. reference(4000, 0), { 640, 480, 3 } },
        ["short reference size"] = { segment(0xE1, reference(1, 1):sub(5, -2)) .. good, { 640, 480, 3 } },
        ["thumbnail inside a segment"] = { segment(0xE1, frame(0xC0, 16, 12)) .. good, { 640, 480, 3 } },
        ["stray and fill bytes"] = { "stray\255\255" .. frame(0xC3, 1, 65535) .. "\0", { 1, 65535, 3 } },
        ["two frames"] = { good .. good, {} },
        ["two reference sizes"] = { reference(1, 1) .. good .. reference(1, 1), {} },
        ["no width"] = { frame(0xC0, 0, 480), {} },
        ["short frame"] = { segment(0xC0, "\8\1\1\1\1") .. good, {} },
        ["impossible length"] = { "\255\224\0\1" .. good, {} },
    } do
        equal(sizesOf("\255\216" .. case[1] .. "\255\218"), case[2], label)
    end
    equal(sizesOf("\255\217" .. good .. "\255\218"), {})
end

function Tests.testDecodeSharesTheBytes()
    local data = KSData "not even JPEG"
    local second = Jpeg.decode(data)
    data:close()
    equal(tostring(second), "not even JPEG")
    equal(pack(Jpeg.decode("first", "last")), pack "last")
    equal(pack(Jpeg.decode()), pack(nil))
    for _, value in ipairs { data, "text" } do
        Check.raises("decodeImageForData: invalid argument (expected KSData)", Jpeg.decodeWidthHeightPlanesReferenceSize, value)
    end
end

return Tests
