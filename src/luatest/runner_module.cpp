// The Lua module `QFLuaTestRunner_imp`.

#include "base/ref.h"
#include "core/lua/binding/object.h"
#include "core/lua/binding/values.h"
#include "quendal/lua_test.h"

namespace qf::luatest {
namespace {

// Both members can be null, as the methods check before use. The analyzer serves `listTests`
// alone, and the runner serves the calls that execute code.
struct RunnerObject {
    Ref<QFLuaTestRunner> runner;
    std::unique_ptr<QFLuaTestFileAnalyzer> analyzer;
};

/// The first failure of a series of phases, and all of their logs.
struct Outcome {
    // Call it after each phase and before the next, since the runner exposes only its latest one.
    // If `setUp` fails with "a" and `tearDown` with "b", the failure stays "a" while both logs are
    // kept.
    void addLastPhaseOf(const QFLuaTestRunner& runner) {
        if (failure.empty()) failure = runner.getTestFailureMessage();
        log += runner.getLogMessages();
    }

    // The number of results differs: success gives true and the log, failure gives a null value,
    // the message and the log.
    int push(lua_State* L) const {
        return failure.empty() ? lua::results(L, true, log) : lua::results(L, nullptr, failure, log);
    }

    std::string failure;
    std::string log;
};

QFLuaTestRunner& checkRunner(lua_State* L, const RunnerObject& self) {
    lua::assertThat(L, self.runner != nullptr, "impP->runner");
    return *self.runner;
}

// The fixture is a template argument, so each one yields a plain function that fits the method
// table. The call blocks until the phase is over, and so its outcome can be read on the next line.
template <void (QFLuaTestRunner::*fixture)()>
int runClassFixture(RunnerObject& self, lua_State* L) {
    QFLuaTestRunner& runner = checkRunner(L, self);
    (runner.*fixture)();
    Outcome outcome;
    outcome.addLastPhaseOf(runner);
    return outcome.push(L);
}

int runTest(RunnerObject& self, lua_State* L) {
    QFLuaTestRunner& runner = checkRunner(L, self);
    // The name is read before any phase starts, so a bad argument does not leave a `setUp` without
    // its `tearDown`.
    const char* name = lua::checkCString(L, 2);
    Outcome outcome;
    runner.setUp();
    outcome.addLastPhaseOf(runner);
    // A failed `setUp` skips the test body but not `tearDown`, which must undo whatever `setUp`
    // got done.
    if (outcome.failure.empty()) {
        runner.runTest(name);
        outcome.addLastPhaseOf(runner);
    }
    runner.tearDown();
    outcome.addLastPhaseOf(runner);
    return outcome.push(L);
}

int listTests(RunnerObject& self, lua_State* L) {
    lua::assertThat(L, self.analyzer != nullptr, "impP->analyzer");
    // The analysis took place in `make_L`; a file that could not be analyzed is reported only
    // here, as a null value and the message.
    const std::string error = self.analyzer->getErrorMessage();
    if (!error.empty()) return lua::results(L, nullptr, error);
    lua::pushList(L, self.analyzer->getTestFunctionNames());
    return 1;
}

int toString(RunnerObject&, lua_State* L) {
    return lua::results(L, "A Test Runner");
}

// Declared early because `kClass` names it as constructor while its body uses `kClass`.
int make_L(lua_State* L);

// Seen from Lua, `setUp` and `tearDown` are the fixtures of the whole class; those around a single
// test run inside `runTest`. The empty entry ends the table.
const lua::Method kMethods[] = {
    {"__gc", lua::reset<RunnerObject>},
    {"__tostring", lua::method<toString>},
    {"setUp", lua::method<runClassFixture<&QFLuaTestRunner::setUpClass>>},
    {"tearDown", lua::method<runClassFixture<&QFLuaTestRunner::tearDownClass>>},
    {"runTest", lua::method<runTest>},
    {"listTests", lua::method<listTests>},
    {},
};
const lua::Class<RunnerObject> kClass({.name = "QFLuaTestRunner_imp",
                                       .constructor = lua::constructor<make_L>,
                                       .methods = kMethods});

/// "item 2" or "key 'name'", for the entry whose key is at `key`.
std::string entryName(lua_State* L, int key) {
    switch (lua_type(L, key)) {
        case LUA_TNUMBER: {
            lua_pushvalue(L, key);  // a copy: turning the key itself into text would derail a traversal
            std::string name = std::string("item ") + lua_tostring(L, -1);
            lua_pop(L, 1);
            return name;
        }
        case LUA_TSTRING: return "key '" + std::string(lua::checkString(L, key)) + "'";
        default: return std::string("a ") + luaL_typename(L, key) + " key";
    }
}

// Anything but a table gives an empty list. `index` must count from the bottom of the stack,
// because the traversal pushes a key and a value above it.
std::vector<std::string> readSuites(lua_State* L, int index) {
    std::vector<std::string> suites;
    if (!lua_istable(L, index)) return suites;
    for (lua_pushnil(L); lua_next(L, index); lua_pop(L, 1)) {
        // Numbers pass as strings, so {"Standard", 5} gives "Standard" and "5". The key lies just
        // below the value, at -2.
        if (!lua_isstring(L, -1)) lua::raiseItemError(L, index, entryName(L, -2), lua::typeProblem(L, -1, "string"));
        suites.emplace_back(lua::checkStringOrNumber(L, -1));
    }
    return suites;
}

int make_L(lua_State* L) {
    lua_remove(L, 1);  // the class, so that errors count the arguments as the caller wrote them
    const char* path = HxLua_checkString(L, 1);
    auto analyzer = std::make_unique<QFLuaTestFileAnalyzer>(readSuites(L, 2));
    analyzer->AnalyzeTestFile(path);
    kClass.push(L, makeRef<QFLuaTestRunner>(path), std::move(analyzer));
    return 1;
}

}  // namespace
}  // namespace qf::luatest

int luaopen_QFLuaTestRunner_Namespace(lua_State* L) {
    lua_newtable(L);
    qf::luatest::kClass.pushConstructor(L);
    lua_setfield(L, -2, "make");
    return 1;
}
