-- This host can make a main-thread action of any function.
return {
    makeMainThreadAction = function(fn) return fn end,
}
