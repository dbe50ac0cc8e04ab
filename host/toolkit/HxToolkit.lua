-- The application's bundle. This host's is the toolkit folder, and its code shares the universe's globals.

local folder = require("CvPathUtils").parent(debug.getinfo(1, "S").source:sub(2))

return {
    bundleFolder = function() return folder end,
    environment = function() return _G end,
}
