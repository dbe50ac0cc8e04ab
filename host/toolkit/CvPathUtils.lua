-- The host's paths, which are the system's own and fit for `io.open`.
return {
    child = function(path, name) return path .. "/" .. name end,
    parent = function(path) return path:match("^(.*)/") or "" end,
}
