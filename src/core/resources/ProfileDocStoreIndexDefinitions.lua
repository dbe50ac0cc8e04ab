-- The index schema of the document store for profiles.

local QFConflictResolver = require "QFConflictResolver"
local QFIxStorageAccounting = require "QFIxStorageAccounting"
local QFRxIndexStoreSchema = require "QFRxIndexStoreSchema"

local profiles = {
    ixProfiles = {
        create = "CREATE TABLE ixProfiles( fingerPrint NOT NULL, fileName NOT NULL, href NOT NULL )",
        -- No column may be NULL, so a document that lacks one of the three has no row.
        rowOf = function(document)
            local value = document.value
            if document._id and type(value) == "table" and value.fileName and value.href then
                return { fingerPrint = document._id, fileName = value.fileName, href = value.href }
            end
        end,
    },
}

return {
    indexStoreSchema = QFRxIndexStoreSchema.combine(QFIxStorageAccounting.schema, QFConflictResolver.schema, profiles),
}
