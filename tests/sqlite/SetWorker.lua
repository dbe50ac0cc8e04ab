-- A worker that keeps changing a set which it shares with its client.

require("Check").serve {
    alternate = function(set, first, second)
        for _ = 1, 5000 do
            set:copyFrom(first)
            set:copyFrom(second)
        end
    end,
}
