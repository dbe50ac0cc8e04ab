-- The bytes of a plain grey JPEG picture of the given size.

local function word(number)
    return string.char(math.floor(number / 256), number % 256)
end

local function segment(marker, body)
    return string.char(0xFF, marker) .. word(#body + 2) .. body
end

-- A Huffman table whose one code, a zero bit, means "nothing more".
local kOneCode = "\1" .. ("\0"):rep(15) .. "\0"

return function(width, height)
    local blocks = math.ceil(width / 8) * math.ceil(height / 8)
    return "\255\216"
        .. segment(0xDB, "\0" .. ("\1"):rep(64)) -- quantization
        .. segment(0xC0, "\8" .. word(height) .. word(width) .. "\1\1\17\0") -- the frame
        .. segment(0xC4, "\0" .. kOneCode .. "\16" .. kOneCode)
        .. segment(0xDA, "\1\1\0\0\63\0") .. ("\0"):rep(math.ceil(blocks / 4)) -- the scan: two bits a block
        .. "\255\217"
end
