-- Named loggers, whose methods take a format and its arguments. Lines go to standard error; traces are dropped.

local alwaysPrint = require("QFLoggerImp").alwaysPrint

local function named(name)
    local function writer(level)
        return function(_, format, ...) alwaysPrint(name .. " " .. level .. ": " .. format:format(...)) end
    end
    return { trace = function() end, info = writer "info", error = writer "error" }
end

return { named = named }
