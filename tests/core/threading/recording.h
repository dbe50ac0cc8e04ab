// Processors that tell a test what their handlers are asked to do.

#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <string>

#include "core/threading/processor.h"
#include "support/waiting.h"

namespace qf::test {

using Events = Channel<std::string>;

inline std::string describe(Selector* name, Data* data) {
    return (name ? " " + name->text : "") + (data ? " " + std::string(asText(data->bytes())) : "");
}

inline std::string describe(RequestStatus status) {
    if (status == RequestStatus::partial) return "partial";
    return status == RequestStatus::done ? "done" : "orphaned";
}

/// What a test shares with the handler of one processor.
struct Probe {
    Events events;
    Channel<WorkerRequest> requests;
    Channel<bool> gate;
    std::function<bool()> onIdle = [] { return false; };
    std::function<void()> onTerminate = [] {};
};

using Action = std::function<void()>;

/// Reports every operation. An external message that carries an `Action` runs that instead.
class RecordingHandler final : public Handler {
public:
    explicit RecordingHandler(Probe& probe) : probe_(probe) {}
    ~RecordingHandler() override { probe_.events.put("release"); }

    void init(Processor&) override { probe_.events.put("init"); }
    void external(Selector* name, Data* data) override {
        if (const Action* action = objectOf<Action>(data)) return (*action)();
        probe_.events.put("external" + describe(name, data));
    }
    void request(Request& request, int32_t priority, Selector* name, Data* data) override {
        probe_.requests.put(WorkerRequest(&request));
        probe_.events.put("request " + std::to_string(priority) + describe(name, data));
    }
    void response(Request&, RequestStatus status, Selector* name, Data* data) override {
        probe_.events.put(describe(status) + describe(name, data));
    }
    void priorityChanged(Request&, int32_t priority) override {
        probe_.events.put("priority " + std::to_string(priority));
    }
    void pulse() override { probe_.events.put("pulse"); }
    bool idle() override { return probe_.onIdle(); }
    void terminate() override {
        probe_.onTerminate();
        probe_.events.put("terminate");
    }

private:
    Probe& probe_;
};

/// A running processor with a recording handler, which has had its init.
struct Recorded : Probe {
    Recorded()
        : processor(Processor::create("test", std::make_unique<RecordingHandler>(*this))), weak(processor.get()) {
        EXPECT_EQ(events.take(), "init");
    }
    /// Also checks that nothing happened which the test did not look at.
    ~Recorded() {
        processor.reset();
        expect({"terminate", "release"});
    }

    void expect(const std::vector<std::string>& expected) { EXPECT_EQ(events.take(expected.size()), expected); }
    void send(std::string_view name, Placement placement = Placement::back) {
        EXPECT_TRUE(weak->enqueueExternalMessage(selector(name), nullptr, placement));
    }
    void run(Action action) {
        weak->enqueueExternalMessage(nullptr, makeObjectData<Action>(nullptr, std::move(action)));
    }

    /// Keeps the processor busy until `resume`, so that messages pile up.
    void pause() {
        run([this] {
            events.put("paused");
            gate.take();
        });
        expect({"paused"});
    }
    void resume() { gate.put(true); }

    StrongProcessor processor;
    WeakProcessor weak;
};

/// Checks that a test leaves nothing alive.
class MessagingTest : public testing::Test {
protected:
    void TearDown() override {
        EXPECT_TRUE(eventually([this] { return QFMessaging_totalObjects() == objectsBefore_; }));
        EXPECT_EQ(QFMessaging_countActiveProcessors(), 0);
    }

private:
    const int objectsBefore_ = QFMessaging_totalObjects();
};

}  // namespace qf::test
