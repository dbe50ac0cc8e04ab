-- The records that the JSON rows encode, decode and validate: a catalogue's photos.
return function(count)
    local records = {}
    for i = 1, count do
        records[i] = {
            id = i,
            name = ("IMG_%05d.jpg"):format(i),
            rating = i % 6,
            exposure = i % 97 / 8,
            flagged = i % 3 == 0,
            keywords = { "family", "holiday" },
        }
    end
    return records
end
