-- `qfhost --test` from outside: what it prints, and its exit code.

local Check = require "Check"

local function expect(files, expectedCode, expectedOutput)
    local output, code = Check.run(os.getenv("QFHOST"), "--test", unpack(files))
    output = output:gsub("[^ \n]*Outcomes%.lua:%d+: ", "WHERE: ")
    -- A given-up file cannot close its database, and its universe's collector says so whenever it closes.
    output = output:gsub("QFSQLiteDatabaseImp was scheduled for GC before it was properly closed: :memory:\n", "", 1)
    assert(output == expectedOutput, "unexpected output:\n" .. output)
    Check.equal(code, expectedCode, files[1])
end

expect({ "../luatest/fixtures/Clean.lua" }, 0, [[
../luatest/fixtures/Clean.lua
ok    testA
ok    testB_testNightly
2 passed, 0 failed
]])

expect({ "fixtures/Outcomes.lua" }, 1, [[
fixtures/Outcomes.lua
FAIL  testAsyncFails
        Test Failure: from the callback
ok    testAsyncPasses
FAIL  testAsyncRaises
        before the wait
FAIL  testAsyncTimesOut
        Test execution has timed out after 0 seconds.
ok    testExpectedFailure
FAIL  testExpectedFailureIsAnother
        another
FAIL  testExpectedFailureIsMissing
        Expected failure but did not receive it
ok    testPasses
ok    testPasses_testNightly
FAIL  testRaises
        boom
        a
        2
FAIL  testRaisesNothing
        Test Failure (no details)
FAIL  testRaisesTable
        Failure message not a string
FAIL  testReports
        Test Failure: reported
FAIL  testReportsNothing
        Test Failure (no details)
FAIL  testReportsThenRaises
        after the report
FAIL  testWaitsForTimeout
        WHERE: QFLuaTestBridge:waitForTimeout: not implemented
FAIL  testWithoutFunction
        Failed to load required test function
4 passed, 13 failed
]])

expect({ "fixtures/Fixtures.lua", "fixtures/BrokenClass.lua" }, 1, [[
fixtures/Fixtures.lua
FAIL  test1
        setUp: no set-up
FAIL  test2
        tearDown: no tear-down
        ran
ok    test3
FAIL  tearDownClass
        after 3 tear-downs
fixtures/BrokenClass.lua
FAIL  testA
        setUpClass: no class
1 passed, 4 failed
]])

expect({ "fixtures/Empty.lua" }, 1, [[
fixtures/Empty.lua
FAIL  fixtures/Empty.lua
        the file has no tests
0 passed, 1 failed
]])

-- The listing's universe lets coroutines nest as deeply as the one where the tests run.
expect({ "fixtures/Nested.lua" }, 0, [[
fixtures/Nested.lua
ok    testNestsAsDeeply
1 passed, 0 failed
]])

-- The listing's hook is not in the way of a file that sets its own and puts back the one it found.
expect({ "fixtures/RestoresHook.lua" }, 0, [[
fixtures/RestoresHook.lua
ok    testRestoresHook
1 passed, 0 failed
]])

-- A listed file's debug calls behave as they do in the stock interpreter, which judges the file here first.
dofile("fixtures/PlainDebugHooks.lua")
expect({ "fixtures/PlainDebugHooks.lua" }, 0, [[
fixtures/PlainDebugHooks.lua
ok    testDebugHooksArePlain
1 passed, 0 failed
]])

expect({ "fixtures/Broken.lua", "missing.lua", "fixtures/Stuck.lua", "fixtures/Clean.lua" }, 1, [[
fixtures/Broken.lua
FAIL  fixtures/Broken.lua
        cannot load
missing.lua
FAIL  missing.lua
        No such file or directory
fixtures/Stuck.lua
FAIL  testForever_testTimeOut_1
        Test execution has timed out after 1 seconds.
        tearDown: Test execution has timed out after 1 seconds.
FAIL  tearDownClass
        Test execution has timed out after 1 seconds.
fixtures/Clean.lua
ok    testA
ok    testB_testNightly
2 passed, 4 failed
]])

-- Files that never finish loading are given up, and stop, also one that has put back the hook it found; the next file
-- is listed elsewhere, in a quiet process.
expect({
    "fixtures/Hang.lua", "fixtures/Stubborn.lua", "fixtures/RestoresHookThenHangs.lua", "fixtures/Quiet.lua",
}, 1, [[
fixtures/Hang.lua
FAIL  fixtures/Hang.lua
        Suite parsing has timed out after 12 seconds.
fixtures/Stubborn.lua
FAIL  fixtures/Stubborn.lua
        Suite parsing has timed out after 12 seconds.
fixtures/RestoresHookThenHangs.lua
FAIL  fixtures/RestoresHookThenHangs.lua
        Suite parsing has timed out after 12 seconds.
fixtures/Quiet.lua
ok    testSleepsInAQuietProcess
1 passed, 3 failed
]])

-- A coroutine of a file that was given up stops too when something resumes it later.
expect({ "fixtures/Lingering.lua", "fixtures/Quiet.lua" }, 1, [[
fixtures/Lingering.lua
FAIL  fixtures/Lingering.lua
        Suite parsing has timed out after 12 seconds.
fixtures/Quiet.lua
ok    testSleepsInAQuietProcess
1 passed, 1 failed
]])

-- Given-up files stop whatever the shape of their loops: fresh coroutines that each run too briefly to be looked at,
-- long calls of the string library, a callback that SQLite runs on a Lua thread of its own, a loop that keeps putting
-- in hooks of its own.
expect({
    "fixtures/SpinsInFreshCoroutines.lua", "fixtures/Quiet.lua", "fixtures/SpinsInLongCalls.lua", "fixtures/Quiet.lua",
    "fixtures/SpinsInCallback.lua", "fixtures/Quiet.lua", "fixtures/KeepsResettingHook.lua", "fixtures/Quiet.lua",
}, 1, [[
fixtures/SpinsInFreshCoroutines.lua
FAIL  fixtures/SpinsInFreshCoroutines.lua
        Suite parsing has timed out after 12 seconds.
fixtures/Quiet.lua
ok    testSleepsInAQuietProcess
fixtures/SpinsInLongCalls.lua
FAIL  fixtures/SpinsInLongCalls.lua
        Suite parsing has timed out after 12 seconds.
fixtures/Quiet.lua
ok    testSleepsInAQuietProcess
fixtures/SpinsInCallback.lua
FAIL  fixtures/SpinsInCallback.lua
        Suite parsing has timed out after 12 seconds.
fixtures/Quiet.lua
ok    testSleepsInAQuietProcess
fixtures/KeepsResettingHook.lua
FAIL  fixtures/KeepsResettingHook.lua
        Suite parsing has timed out after 12 seconds.
fixtures/Quiet.lua
ok    testSleepsInAQuietProcess
4 passed, 4 failed
]])
