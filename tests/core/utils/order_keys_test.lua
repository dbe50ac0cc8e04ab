local Check = require "Check"
local Keys = require "QFSortOrderStringsImp"
local Tests = {}

local kModes = { "low", "mid", "high" }

function Tests.testDecimalKeys()
    local decimal = Keys.makeEncoding("0123456789")
    for _, case in ipairs {
        { "insertBetween", { "1", "3" }, { "2", "2", "2" } },
        { "insertBetween", { "1", "2" }, { "10001", "15", "19" } },
        { "insertBetween", { "2", "9" }, { "3", "5", "8" } },
        { "insertBetween", { "", "01" }, { "000001", "005", "009" } },
        { "insertAfter", { "5" }, { "5001", "7", "9" } },
        { "insertAfter", { "999" }, { "999001", "9995", "9999" } },
        { "insertAfter", { "1999" }, { "2001", "5", "9" } },
        { "insertBefore", { "5" }, { "1", "2", "4999" } },
        { "insertBefore", { "995" }, { "1", "4", "99499" } },
        { "insertBefore", { "0001" }, { "00000001", "00005", "00009" } },
    } do
        local name, bounds, expected = unpack(case)
        for i, mode in ipairs(kModes) do
            local key = bounds[2] and Keys[name](decimal, bounds[1], bounds[2], mode) or Keys[name](decimal, bounds[1], mode)
            Check.equal(key, expected[i], name .. " " .. bounds[1] .. " " .. mode)
        end
    end
end

function Tests.testKeysLieStrictlyBetweenTheirBounds()
    math.randomseed(4)
    local widest = {}
    for byte = 1, 255 do widest[byte] = string.char(byte) end
    for _, alphabet in ipairs { "01", "abc", "0123456789", table.concat(widest) } do
        local encoding, keys = Keys.makeEncoding(alphabet), {}
        for _ = 1, 2000 do
            local at = ({ 1, #keys + 1, math.random(#keys + 1) })[math.random(3)]
            local left, right, mode = keys[at - 1] or "", keys[at], kModes[math.random(3)]
            local key = not right and Keys.insertAfter(encoding, left, mode)
                or at == 1 and Keys.insertBefore(encoding, right, mode)
                or Keys.insertBetween(encoding, left, right, mode)
            assert(left < key and (not right or key < right) and key:byte(-1) ~= alphabet:byte(), key)
            table.insert(keys, at, key)
            if #key > 900 then keys = {} end
        end
    end
end

function Tests.testErrors()
    local decimal = Keys.makeEncoding("0123456789")
    Check.raises("left/right match", Keys.insertBetween, decimal, "5", "50")
    Check.raises("left/right match", Keys.insertBefore, decimal, "0", "high")
    Check.raises("left/right out of order", Keys.insertBetween, decimal, "6", "5")
    Check.raises("result too long for buffer", Keys.insertAfter, decimal, ("9"):rep(1023))
    Check.raises("invalid character in source", Keys.insertAfter, decimal, "1x", "low")
    Check.raises("invalid arguments", Keys.insertBetween, decimal, "1", {})
    for _, alphabet in ipairs { "0", "010", "0\0001", ("x"):rep(300) } do
        Check.raises("invalid arguments", Keys.makeEncoding, alphabet)
    end
    for _, impostor in ipairs { newproxy(), io.stdout, "0123456789" } do
        Check.raises("invalid encoding object", Keys.insertAfter, impostor, "1")
    end
end

return Tests
