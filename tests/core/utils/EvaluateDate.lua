-- Prints the results of an expression about `Date`, joined by "|".

local expression = require("HxHost").args[1]
local evaluate = assert(loadstring("local Date = ... return " .. expression))
print(table.concat({ require("QFVarArgs").map(tostring, evaluate(require "KSDateImp")) }, "|"))
