-- Short ways to a database and its rows, for the tests of SQLite storage and of asset arrays.

local makeDatabase = require("QFSQLiteDatabaseImp").makeDatabase
local Sql = {}

--- A database, by default in memory, that is closed when test `t` ends.
function Sql.open(t, source)
    local db = makeDatabase(source or ":memory:")
    t:attachOwned(db)
    return db
end

local function gather(method)
    return function(db, sql, ...)
        local statement = db:prepare(sql)
        statement:bindByPosition(...)
        local rows = statement[method](statement)
        statement:finalize()
        return rows
    end
end

Sql.rows = gather("gatherArrayOfArray")
Sql.column = gather("gatherArray")

function Sql.value(...)
    return Sql.column(...)[1]
end

--- A query of the column `n`, from 1 to `last`.
function Sql.counting(last)
    return ("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %d) SELECT n FROM c"):format(last)
end

return Sql
