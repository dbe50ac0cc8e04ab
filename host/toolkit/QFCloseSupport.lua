-- The library announces here every native object that Lua code closes. This host has no use for the news.
return {
    willClose = function() end,
}
