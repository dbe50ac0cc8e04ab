require("Check").serve {
    read = function(photos, asset) return photos:getAsset(1).id, asset.duration end,
}
