-- The test runner asks this module to write out line coverage. This host measures none.

local SetupCoverage = {}

function SetupCoverage.dumpCoverage() end

return SetupCoverage
