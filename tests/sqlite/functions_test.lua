-- The SQL functions and collations.

local Check = require "Check"
local Sql = require "Sql"
local Tests = {}

local kAllThree = "SELECT contains_word(?1, ?2), contains_word_starting_with(?1, ?2), contains_word_ending_with(?1, ?2)"

function Tests.testWordFunctions(t)
    local db = Sql.open(t)
    for _, case in ipairs {
        { "New York", "york", 1, 1, 1 },
        { "Newyork", "YORK", 0, 0, 1 },
        { "yorkshire", "york", 0, 1, 0 },
        { "aab", "ab", 0, 0, 1 },
        { "new new york", "new york", 1, 1, 1 },
        { "o'neil—x", "neil", 0, 0, 1 },
        { "École", "école", 0, 0, 0 },
        { "a\240\160\128\160b", "b", 0, 0, 1 }, -- U+20020 is no space
        { "\192\160 \237\160\128", "\239\191\189 \255", 1, 1, 1 }, -- what is ill-formed is U+FFFD
        { "a\0 b", "b", 0, 0, 0 },
        { "", "", 0, 0, 0 },
        { "x", "", 1, 1, 1 },
        { "x", nil, 0, 0, 0 },
    } do
        Check.equal(Sql.rows(db, kAllThree, case[1], case[2])[1], { unpack(case, 3, 5) }, case[1])
    end
    Check.raises("contains_word funcs must be called with 2 string arguments", Sql.rows, db, kAllThree, 1, "a")
    Check.raises("contains_word funcs must be called with 2 arguments", db.exec, db, "SELECT contains_word('a')")
end

-- Texts are lists of characters here.
local function bruteForce(text, word)
    local separates = { [" "] = true, ["、"] = true }
    local found = { 0, 0, 0 }
    for first = 1, #text - #word + 1 do
        local last = first + #word - 1
        if not separates[text[first]] and table.concat(text, "", first, last):lower() == table.concat(word):lower() then
            local starts, ends = first == 1 or separates[text[first - 1]], last == #text or separates[text[last + 1]]
            for i, holds in pairs { starts and ends, starts, ends } do found[i] = holds and 1 or found[i] end
        end
    end
    return found
end

function Tests.testWordFunctionsAgreeWithBruteForce(t)
    local alphabet = { "a", "a", "A", "b", "é", "-", " ", "、" }
    local function randomText(longest)
        local characters = {}
        for i = 1, math.random(longest) do characters[i] = alphabet[math.random(#alphabet)] end
        return characters
    end
    math.randomseed(1)
    local statement = Sql.open(t):prepare(kAllThree)
    for _ = 1, 10000 do
        local text, word = randomText(10), randomText(3)
        local label = table.concat(text) .. "|" .. table.concat(word)
        statement:bindByPosition(table.concat(text), table.concat(word))
        Check.equal(statement:gatherArrayOfArray()[1], bruteForce(text, word), label)
    end
end

function Tests.testCollations(t)
    local db = Sql.open(t)
    local function sorted(collation, values)
        return Sql.column(db, "SELECT * FROM (VALUES (?)" .. (", (?)"):rep(#values - 1) .. ") ORDER BY 1 COLLATE " .. collation,
            unpack(values))
    end
    Check.equal(sorted("i18n_collate", { "file10", "abc", "file2", "ABC", "" }), { "", "ABC", "abc", "file2", "file10" })

    db:registerCustomStringOrder { "Red", "Green", 5, "red", "É", "b\0" }
    Check.equal(sorted("custom_string_order", { "x10", "é", "red\tgreen", "b", "x9", "É", "5", "b\0", "green", "RED" }),
        { "RED", "green", "5", "É", "b\0", "b", "red\tgreen", "x9", "x10", "é" })

    local compare = db:prepare("SELECT 'RED' = 'red' COLLATE custom_string_order")
    Check.equal(compare:gatherArray(), { 1 })
    db:registerCustomStringOrder {}
    Check.equal(compare:gatherArray(), { 0 })
end

function Tests.testChangeCounter(t)
    local db = Sql.open(t)
    db:setChangeCounter(0)
    Check.raises("changeCounter wasn't initialized", db.exec, db, "SELECT incrementChangeCounter()")
    db:setChangeCounter(2 ^ 40)
    Check.raises("changeCounter has been set already", db.setChangeCounter, db, 6)
    db:exec("BEGIN; SELECT incrementChangeCounter(); ROLLBACK")
    Check.equal(Sql.value(db, "SELECT incrementChangeCounter()"), 2 ^ 40 + 1)
    db:close()
    Check.equal(db:getChangeCounter(), 2 ^ 40 + 2)
end

return Tests
