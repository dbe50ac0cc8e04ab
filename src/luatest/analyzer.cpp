#include <mutex>

#include "core/lua/binding/registry.h"
#include "core/lua/binding/values.h"
#include "core/threading/processor_registry.h"
#include "core/threading/selector.h"
#include "luatest/errand.h"
#include "luatest/interruption.h"
#include "luatest/loader.h"
#include "luatest/test_names.h"

using namespace qf;
using namespace qf::luatest;

namespace {

constexpr std::chrono::seconds kAnalysisTimeout(12);
constexpr std::string_view kAnalyzerId = ":lua:";

struct QFLuaTestAnalysisRecord {
    std::vector<std::string> testNames;
    std::vector<std::string> ignoredNames;
    std::string errorMessage;
};

QFLuaTestAnalysisRecord failedAnalysis(const char* reason) {
    return {.errorMessage = reason && *reason ? reason : "Failed to load lua file"};
}

QFLuaTestAnalysisRecord readTestNames(lua_State* L, const std::vector<std::string>& suites) {
    QFLuaTestLoader_pushTestSpec(L);
    if (!lua_istable(L, -1)) {
        QFLuaTestLoader_pushTestLoadError(L);
        return failedAnalysis(lua_tostring(L, -1));
    }
    QFLuaTestAnalysisRecord record;
    for (lua_pushnil(L); lua_next(L, -2); lua_pop(L, 1)) {
        const auto key = lua::toString(L, -2);
        if (!key || !isTestName(*key)) continue;
        (isInSuites(*key, suites) ? record.testNames : record.ignoredNames).emplace_back(*key);
    }
    return record;
}

/// The debug library's `debug.sethook`, as the universe had it before it loaded any file.
lua::RegistryKey setHookKey;

/// Takes away a hook that an earlier file left on the thread that loads the files, and the debug library's note of
/// it, so that each file is listed as in a fresh interpreter.
void forgetEarlierHook(lua_State* L) {
    const lua::StackGuard guard(L);
    lua::pushRegistered(L, &setHookKey);
    if (!lua_isfunction(L, -1)) {
        lua_getglobal(L, "debug");
        if (!lua_istable(L, -1)) return;
        lua_getfield(L, -1, "sethook");
        if (!lua_isfunction(L, -1)) return;
        lua_pushvalue(L, -1);
        lua::setRegistered(L, &setHookKey);
    }
    lua_sethook(L, nullptr, 0, 0);  // so that the call calls no hook
    lua_call(L, 0, 0);
}

/// A processor that is still loading a file when the analysis gives up may never finish it. Its Lua code is stopped, so
/// that it ends, lets go of the processor and so closes the universe; what the errand found is dropped. The processor
/// gives its id to a fresh one at once, so that the next file does not wait behind code in C that may still run.
void abandon(StrongProcessor& processor, Interruption& analysis) {
    analysis.stop();
    unregisterProcessor(selector(kAnalyzerId), processor.get());
    processor = nullptr;
}

QFLuaTestAnalysisRecord analyze(StrongProcessor& processor, const std::string& path,
                                const std::vector<std::string>& suites) {
    // Analyses take turns, so that none is queued behind a file that will never finish loading.
    static auto& turn = *new std::mutex;
    const std::lock_guard oneAtATime(turn);
    // Another analyzer may have abandoned the one held here.
    processor = processorForId(kAnalyzerId);
    const auto record = std::make_shared<QFLuaTestAnalysisRecord>(failedAnalysis(nullptr));
    const auto interruption = std::make_shared<Interruption>();
    // One errand does both, so that no other analyzer's file can be loaded in between.
    const std::future<bool> analysis = runOn(processor, [=](lua_State* L) {
        forgetEarlierHook(L);
        const Interruption::Scope stoppable(*interruption, L);
        loadTestFile(L, path.c_str());
        *record = readTestNames(L, suites);
    });
    if (analysis.wait_for(kAnalysisTimeout) == std::future_status::ready) return std::move(*record);
    abandon(processor, *interruption);
    return {.errorMessage =
                "Suite parsing has timed out after " + std::to_string(kAnalysisTimeout.count()) + " seconds."};
}

}  // namespace

struct QFLuaTestFileAnalyzer::State {
    std::vector<std::string> suites;
    StrongProcessor processor = processorForId(kAnalyzerId);
    std::string path;
    QFLuaTestAnalysisRecord record;
};

QFLuaTestFileAnalyzer::QFLuaTestFileAnalyzer() : QFLuaTestFileAnalyzer(std::vector<std::string>()) {}

QFLuaTestFileAnalyzer::QFLuaTestFileAnalyzer(const std::vector<std::string>& suiteNames)
    : state_(new State{suiteNames}) {
    if (suiteNames.empty()) state_->suites = {"Standard"};
}

QFLuaTestFileAnalyzer::~QFLuaTestFileAnalyzer() = default;

void QFLuaTestFileAnalyzer::AnalyzeTestFile(const char* path) {
    state_->path = path ? path : "";
    state_->record = analyze(state_->processor, state_->path, state_->suites);
}

const std::vector<std::string>& QFLuaTestFileAnalyzer::getTestFunctionNames() const {
    return state_->record.testNames;
}

const std::vector<std::string>& QFLuaTestFileAnalyzer::getIgnoredTestFunctionNames() const {
    return state_->record.ignoredNames;
}

std::string QFLuaTestFileAnalyzer::getLuaClassName() const {
    return state_->path;
}

std::string QFLuaTestFileAnalyzer::getErrorMessage() const {
    return state_->record.errorMessage;
}
