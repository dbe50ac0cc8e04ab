local Check = require "Check"
local make = require("QFLuaTestRunner_imp").make
local Tests = {}

local function sortedTests(runner)
    local names = assert(runner:listTests())
    table.sort(names)
    return names
end

function Tests.testListsTheTestsOfTheSuites()
    for _, case in ipairs {
        { nil, { "testA" } },
        { {}, { "testA" } },
        { { "Nightly" }, { "testB_testNightly" } },
        { { "igh", "Standard", 7 }, { "testA", "testB_testNightly" } },
        { { "testB", "A" }, {} },
    } do
        Check.equal(sortedTests(make("fixtures/Clean.lua", case[1])), case[2])
    end
    Check.equal(tostring(make("fixtures/Clean.lua")), "A Test Runner")
end

function Tests.testNamesTheBadArgument()
    local runner = make("fixtures/Clean.lua")
    local function makeWith(suites) return function() make("fixtures/Clean.lua", suites) end end
    for _, case in ipairs {
        { "bad argument #1 to 'runTest' (string contains a zero byte)", function() runner:runTest("testA\0") end },
        { "bad argument #1 to 'make' (string expected, got table)", function() make({}) end },
        { "bad argument #2 to 'make' (item 2: string expected, got table)", makeWith { "a", {} } },
        { "bad argument #2 to 'make' (key 'x': string expected, got boolean)", makeWith { x = true } },
    } do
        Check.raises(case[1], case[2])
    end
end

function Tests.testFilesThatDoNotLoad()
    for file, message in pairs {
        Broken = "cannot load",
        BrokenWithoutText = "Failed to load lua file",
        Number = "test file did not return a table as expected",
    } do
        local runner = make("fixtures/" .. file .. ".lua")
        Check.equal({ runner:listTests() }, { nil, message })
        Check.equal({ runner:setUp() }, { true, "" })
        Check.equal({ runner:runTest("testA") }, { nil, "Could not find Lua test spec in registry.", "" })
    end
end

function Tests.testGivesTheFirstFailureAndAllLogs()
    Check.equal({ make("fixtures/Outcomes.lua"):runTest("testRaises") }, { nil, "boom", "a\n2\n" })
    Check.equal({ make("fixtures/BrokenClass.lua"):setUp() }, { nil, "no class", "" })

    local runner = make("fixtures/Fixtures.lua")
    Check.equal({ runner:runTest("test1") }, { nil, "no set-up", "" })
    Check.equal({ runner:runTest("test2") }, { nil, "no tear-down", "ran\n" })
    Check.equal({ runner:runTest("test2") }, { true, "ran\n" })
    Check.equal({ runner:tearDown() }, { nil, "after 3 tear-downs", "" })
end

-- A wait asked for during the test takes the place of the time-out once the runner next looks: when the test reports
-- or returns, or when the time-out has passed. A time-out that passed is spent of it; after each report or return the
-- rest is waited for afresh. The cases take 18 seconds, hence the longer time-out.
function Tests.testAWaitCountsFromWhenTheRunnerNextLooks_testTimeOut_60()
    local now = require("KSDateImp").timeNowForAnimation
    local runner = make("fixtures/Waits.lua")
    local function timedOut(seconds) return { nil, "Test execution has timed out after " .. seconds .. " seconds.", "" } end
    for _, case in ipairs {
        -- name, outcome, and the least and most seconds that the whole run takes
        { "testWorksPastItsWait", timedOut(2), 7, 9 },
        { "testReportsThenWorksPastItsWait", timedOut(1), 0, math.huge },
        { "testReportsWithinItsWait", { true, "" }, 1, 2.5 },
        { "testWaitsLongerThanItsTimeOut_testTimeOut_3", timedOut(6), 7, 9 },
    } do
        local start = now()
        Check.equal({ runner:runTest(case[1]) }, case[2], case[1])
        local seconds = now() - start
        assert(seconds >= case[3] and seconds <= case[4], case[1] .. " took " .. seconds .. " seconds")
    end
end

function Tests.testObjectsEndWithTheirTestAndUniversesWithTheirClassRun()
    local runner = make("fixtures/Objects.lua")
    for _ = 1, 10 do
        Check.equal({ runner:runTest("testUsesTheKeptObject") }, { true, "a fresh universe\n" })
        Check.equal({ runner:runTest("testKeepsItsObject") }, { true, "testKeepsItsObject of fixtures/Objects.lua\n" })
        Check.equal({ runner:runTest("testUsesTheKeptObject") },
            { true, "3 closed, testName unknown, luaClassName unknown\n" })
        runner:tearDown()
    end
end

return Tests
