/*
 * Runs the tests of each file in turn and prints a line for each result. For one file, `listTests`
 * finds the names and `runTestsOf` runs them between the set-up and tear-down of the class. Every
 * phase adds its failures and logs to an `Outcome`, and a single `Report` counts the outcomes of
 * all files and yields the exit code. `ProcessorScope` separates the stages, so that one universe
 * has time to close before the next stage begins.
 */
#include "test_mode.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "ending.h"
#include "module_folders.h"
#include "quendal/lua_test.h"

namespace qfhost {
namespace {

/// Every "_test" suffix contains "test", so no test is left out.
const std::vector<std::string> kAllSuites = {"Standard", "test"};

/// The failures and logs of the phases that make up one test.
struct Outcome {
    void addLastPhaseOf(const QFLuaTestRunner& runner, const char* label = "") {
        const std::string message = runner.getTestFailureMessage();
        // An empty message means that the phase passed. A failure "boom" in setUp is kept as
        // "setUp: boom" and a line break.
        if (!message.empty()) failures += label + message + '\n';
        log += runner.getLogMessages();
    }

    bool passed() const { return failures.empty(); }

    std::string failures;
    std::string log;
};

// Splits at line breaks: "a\nb\n" prints two lines, with no empty one for the break at the end.
void printIndented(std::string_view text) {
    while (!text.empty()) {
        const std::string_view line = text.substr(0, text.find('\n'));
        std::printf("        %.*s\n", static_cast<int>(line.size()), line.data());
        // The limit matters for a last line without a break: for "b" the step would be 2, but only
        // 1 character is left.
        text.remove_prefix(std::min(line.size() + 1, text.size()));
    }
}

class Report {
public:
    void add(const std::string& name, const Outcome& outcome) {
        ++(outcome.passed() ? passed_ : failed_);
        std::printf("%-4s  %s\n", outcome.passed() ? "ok" : "FAIL", name.c_str());
        // Logs are collected from passing tests too, but printed only for failed ones.
        if (!outcome.passed()) printIndented(outcome.failures + outcome.log);
        // Makes the result visible even if the next test hangs or takes the process down.
        std::fflush(stdout);
    }

    int finish() const {
        std::printf("%d passed, %d failed\n", passed_, failed_);
        // A run in which nothing passed counts as failed, even with no failures.
        return passed_ > 0 && failed_ == 0 ? kSuccess : kScriptFailed;
    }

private:
    int passed_ = 0;
    int failed_ = 0;
};

/// Keeps a processor for a scope, and then gives its universe time to close: its finalizers run before the next file or
/// the exit. It does not wait for a processor that is still held, as a stuck one is.
class ProcessorScope {
public:
    explicit ProcessorScope(QFMessaging_Processor* strong) : processor_(strong) {}
    ProcessorScope(const ProcessorScope&) = delete;
    ProcessorScope& operator=(const ProcessorScope&) = delete;

    ~ProcessorScope() {
        // The weak reference has to be taken before the strong one is given up, because the
        // processor is still asked about its state below.
        QFMessaging_Processor_weakRetain(processor_);
        QFMessaging_Processor_strongRelease(processor_);
        // Success means that somebody else holds the processor, so waiting would be in vain. The
        // reference just gained is returned at once.
        if (QFMessaging_Processor_strongRetain(processor_)) {
            QFMessaging_Processor_strongRelease(processor_);
        } else {
            awaitTermination();
        }
        QFMessaging_Processor_weakRelease(processor_);
    }

private:
    void awaitTermination() const {
        using namespace std::chrono_literals;
        // After five seconds the wait is given up without a report, so that a slow universe cannot
        // block the whole run.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!QFMessaging_Processor_didTerminate(processor_) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
    }

    QFMessaging_Processor* processor_;
};

Outcome runOneTest(QFLuaTestRunner& runner, const std::string& name) {
    Outcome outcome;
    runner.setUp();
    outcome.addLastPhaseOf(runner, "setUp: ");
    if (outcome.passed()) {
        runner.runTest(name);
        outcome.addLastPhaseOf(runner);
    }
    // Runs even if setUp has failed, and can add a second failure to the same outcome.
    runner.tearDown();
    outcome.addLastPhaseOf(runner, "tearDown: ");
    return outcome;
}

void runTestsOf(const std::string& path, const std::vector<std::string>& names, Report& report) {
    // Declared before the runner and so destroyed after it: the runner is released by the time
    // this scope checks for other holders.
    const ProcessorScope loader(QFLuaTestLoader_messagingProcessorForTestCaseAtPath(path.c_str()));
    const auto release = [](QFLuaTestRunner* runner) { runner->release(); };
    const std::unique_ptr<QFLuaTestRunner, decltype(release)> runner(new QFLuaTestRunner(path), release);

    Outcome setUp;
    runner->setUpClass();
    setUp.addLastPhaseOf(*runner, "setUpClass: ");
    // If the set-up of the class has failed, no test runs, and each name is reported with that
    // failure: three tests give three failures.
    for (const std::string& name : names) report.add(name, setUp.passed() ? runOneTest(*runner, name) : setUp);

    Outcome tearDown;
    runner->tearDownClass();
    tearDown.addLastPhaseOf(*runner);
    // Reported only on failure, as an entry of its own. A file with three tests can therefore
    // count four.
    if (!tearDown.passed()) report.add("tearDownClass", tearDown);
}

/// Fills `names`, or gives the reason why there are none.
std::string listTests(const std::string& path, std::vector<std::string>& names) {
    const ProcessorScope analysis(QFMessaging_Processor_createForId(":lua:"));
    QFLuaTestFileAnalyzer analyzer(kAllSuites);
    analyzer.AnalyzeTestFile(path.c_str());
    names = analyzer.getTestFunctionNames();
    // Makes the order of the tests depend on their names alone.
    std::sort(names.begin(), names.end());
    const std::string error = analyzer.getErrorMessage();
    // A file without tests is a failure, so that a misnamed test function does not pass unnoticed.
    return error.empty() && names.empty() ? "the file has no tests" : error;
}

void runFile(const std::string& file, Report& report) {
    std::printf("%s\n", file.c_str());
    std::fflush(stdout);
    std::error_code error;
    const std::filesystem::path path = std::filesystem::canonical(file, error);
    // A missing file is counted as a failure under the name it was given, and the run goes on with
    // the next one.
    if (error) return report.add(file, {.failures = error.message()});
    // Set anew for every file, before its processors are created, so that each finds the modules
    // in its own folder.
    findModulesBeside(path);

    std::vector<std::string> names;
    const std::string failure = listTests(path, names);
    if (!failure.empty()) return report.add(file, {.failures = failure});
    runTestsOf(path, names, report);
}

}  // namespace

int runTests(const std::vector<std::string>& files) {
    Report report;
    for (const std::string& file : files) runFile(file, report);
    return report.finish();
}

}  // namespace qfhost
