-- A worker that takes a connection, adds a row, backs it up if asked, and hands it on.

local Sql = require "Sql"
local makeDatabase = require("QFSQLiteDatabaseImp").makeDatabase

local function visit(name, transitable, backupPath)
    local db = makeDatabase(transitable)
    assert(db:getChangeCounter() == 0 and not db:installErrorHandlers {})
    Sql.rows(db, "INSERT INTO visits VALUES (?)", name)
    if backupPath then
        local backup = makeDatabase(backupPath)
        db:onlineBackup(backup)
        backup:close()
    end
    local order = Sql.column(db, "SELECT name FROM visits ORDER BY name COLLATE custom_string_order")
    return db:createTransitableRefAndClose(), order
end

return {
    initMessageProcessor = function(name)
        require("Check").serve { visit = function(...) return visit(name, ...) end }
    end,
}
