/* Running Lua test files: what a test host drives, and the test namespaces. */

#ifndef QUENDAL_LUA_TEST_H
#define QUENDAL_LUA_TEST_H

#include "quendal/messaging.h"

/** Adds the Lua module `QFLuaTestRunner_imp`, once. */
QF_API void QFLuaTest_initialize(void);

/* Each registers its namespace, and the modules that only tests use, once. */
QF_API void QFCoreTests_initialize(void);
QF_API void QFSQLiteTests_initialize(void);
QF_API void QFWebTests_initialize(void);
QF_API void QFImagingTests_initialize(void);
QF_API void QFIxClientTests_initialize(void);

/** Opens the Lua module `QFLuaTestRunner_imp`. */
QF_API int luaopen_QFLuaTestRunner_Namespace(struct lua_State* L);

/** The processor that loads the test file and runs its tests. The caller owns one strong reference. */
QF_API QFMessaging_Processor* QFLuaTestLoader_messagingProcessorForTestCaseAtPath(const char* path);

/** Loads a test file into the universe. Argument 1 is its path, as a light userdata from malloc, which this frees. */
QF_API int loadTestForAnalyzer_L(struct lua_State* L);

/* Push the table that the file last loaded into this universe returned, and the reason why there is none; or nil. */
QF_API void QFLuaTestLoader_pushTestSpec(struct lua_State* L);
QF_API void QFLuaTestLoader_pushTestLoadError(struct lua_State* L);

typedef struct QFLuaTestRunner QFLuaTestRunner;
typedef struct QFLuaTestBridge QFLuaTestBridge;

/**
 * Pushes a test object that reports to the runner's present phase, and gives its payload. On failure it pushes a
 * message and gives NULL.
 */
QF_API QFLuaTestBridge* QFLuaTestBridge_pushTestObject(struct lua_State* L, QFLuaTestRunner* runner);

/** Closes what was attached to a test object that has not been collected, then the object. On its universe's thread. */
QF_API void QFLuaTestBridge_close(QFLuaTestBridge* object);

#ifdef __cplusplus

#include <memory>
#include <string>
#include <vector>

/**
 * Runs the fixtures and tests of one file in a processor of its own, one phase at a time. Each phase waits for its end
 * or its time-out, and replaces the failure message and the log. One thread drives it; any thread may read and release.
 */
struct QF_EXPORT QFLuaTestRunner {
public:
    /** Make it with `new`. It starts with one reference. */
    explicit QFLuaTestRunner(const std::string& testFilePath);

    QFLuaTestRunner* retain();
    void release();

    void setUpClass();
    void setUp();
    void runTest(const std::string& testName);
    void tearDown();
    /** Also lets the processor go, so that the next phase finds the file freshly loaded. */
    void tearDownClass();

    /** Calls `SetupCoverage.dumpCoverage` in the file's universe, and waits up to 3 seconds for it. */
    void dumpCoverage();

    /** Empty when the last phase passed. */
    std::string getTestFailureMessage() const;
    std::string getLogMessages() const;

private:
    friend QFLuaTestBridge* QFLuaTestBridge_pushTestObject(struct lua_State* L, QFLuaTestRunner* runner);
    struct State;

    ~QFLuaTestRunner();

    std::unique_ptr<State> state_;
};

/**
 * Lists the tests of a file: the keys of its table that begin with "test". A key without "_test" suffixes is in the
 * suite "Standard"; any other is in the suites whose names occur in a suffix. One object belongs to one thread.
 */
class QF_EXPORT QFLuaTestFileAnalyzer {
public:
    /** No suites stand for "Standard". */
    QFLuaTestFileAnalyzer();
    explicit QFLuaTestFileAnalyzer(const std::vector<std::string>& suiteNames);
    QFLuaTestFileAnalyzer(const QFLuaTestFileAnalyzer&) = delete;
    QFLuaTestFileAnalyzer& operator=(const QFLuaTestFileAnalyzer&) = delete;
    ~QFLuaTestFileAnalyzer();

    /**
     * Loads the file in the universe that all analyzers share, and waits up to 12 seconds for that. By then the Lua
     * code of a file still loading is stopped, in every coroutine of that universe too, also one resumed later. Only
     * code that runs while Lua holds its hooks back runs on: C, a debug hook, a `__gc` metamethod, the handler of an
     * `xpcall`, and any code on a thread where the file has set its own hook. Later analyses use a new universe. The
     * old one closes once no analyzer holds it: each holds the universe of its last analysis, or of its making.
     * Analyses on several threads take turns, so one may wait for another's 12 seconds before its own begin.
     */
    void AnalyzeTestFile(const char* path);

    /** The tests in the suites, and those outside them, in no particular order. */
    const std::vector<std::string>& getTestFunctionNames() const;
    const std::vector<std::string>& getIgnoredTestFunctionNames() const;

    /** The path last analyzed. */
    std::string getLuaClassName() const;
    /** Empty when the analysis succeeded. */
    std::string getErrorMessage() const;

private:
    struct State;

    std::unique_ptr<State> state_;
};

#endif

#endif
