local KSStringUtils = setmetatable({}, { __index = require "KSStringUtilsImp" })

--- At most `length` bytes of `text`, and never part of a UTF-8 character.
function KSStringUtils.truncate(text, length)
    while length > 0 and text:find("^[\128-\191]", length + 1) do
        length = length - 1
    end
    return text:sub(1, length)
end

return KSStringUtils
