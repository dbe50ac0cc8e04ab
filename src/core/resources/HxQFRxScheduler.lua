-- The scheduler class that suits this universe.

if import("HxProcessUtils").isMainUniverse() then return require "HxRxMainThreadScheduler" end
return require "QFRxSchedulerImp"
