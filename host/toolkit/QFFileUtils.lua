local Imp = require "QFFileUtilsImp"

return {
    exists = Imp.exists,
    delete = Imp.delete,
    createAllDirectories = Imp.mkdir,
}
