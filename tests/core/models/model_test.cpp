// The state machine, with both sides on this thread and their queues run by hand.

#include <gmock/gmock.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/models/data.h"

namespace qf::models {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// The work that waits for one side's thread.
class Queue {
public:
    bool add(bool atFront, std::function<void()> run, void* arg, QFModels_Cleanup cleanup) {
        jobs_.insert(atFront ? jobs_.begin() : jobs_.end(), {std::move(run), arg, cleanup});
        if (refuses) drain(false);
        return !refuses;
    }

    void drain(bool runs = true) {
        while (!jobs_.empty()) {
            const Job job = std::move(jobs_.front());
            jobs_.pop_front();
            if (runs) job.run();
            if (job.cleanup) job.cleanup(job.arg);
        }
    }

    bool refuses = false;

private:
    struct Job {
        std::function<void()> run;
        void* arg;
        QFModels_Cleanup cleanup;
    };
    std::deque<Job> jobs_;
};

class ModelCore : public testing::Test, QFModels_Executor, QFModels_Server, QFModels_Observer {
protected:
    ModelCore()
        : QFModels_Executor{&kExecutorOperations},
          QFModels_Server{&kServerOperations},
          QFModels_Observer{&kObserverOperations} {}

    /// Whatever a test has done, closing the rest must release each object exactly once.
    void TearDown() override {
        for (QFModels_Model* model : std::vector(clientSides_)) close(model);
        QFModels_Factory_clientClose(factory);
        for (int round = 0; round < 2; ++round) settle();
        EXPECT_EQ(observersHeld_, 0);
        EXPECT_EQ(sidesHeld_, 0);
    }

    QFModels_Model* open(const char* name, QFModels_Model* parent = nullptr) {
        QFModels_ServerData* args = QFModels_createStringServerData("args");
        ++observersHeld_;
        return clientSides_.emplace_back(
            parent ? QFModels_Factory_Model_clientOpenModel(factory, parent, name, args, this, nullptr)
                   : QFModels_Factory_clientOpenModel(factory, name, args, this, nullptr));
    }

    QFModels_Model* openAndServe() {
        QFModels_Model* model = open("model");
        server.drain();
        served.clear();
        return model;
    }

    void close(QFModels_Model* model) {
        std::erase(clientSides_, model);
        QFModels_Model_clientClose(model);
    }

    /// The observer's `makeData` turns the index into the value.
    static void post(QFModels_Model* model, std::initializer_list<int> values) {
        for (const int value : values) QFModels_Model_serverPostDataFromLua(model, nullptr, value);
    }

    static void sendEvent(QFModels_Model* model) {
        QFModels_Model_clientPostEvent(model, nullptr, "event", QFModels_createStringServerData("data"));
    }

    void settle() {
        server.drain();
        client.drain();
    }

    std::vector<std::string> heard() {
        client.drain();
        return std::exchange(heard_, {});
    }

    Queue client, server;
    std::vector<std::string> served;
    QFModels_Factory* factory = QFModels_Factory_clientOpen(this, this);

private:
    static ModelCore& of(auto* side) { return *static_cast<ModelCore*>(side); }

    static const QFModels_ExecutorOperations kExecutorOperations;
    static const QFModels_ServerOperations kServerOperations;
    static const QFModels_ObserverOperations kObserverOperations;

    std::vector<std::string> heard_;
    std::vector<QFModels_Model*> clientSides_;
    int observersHeld_ = 0;
    int sidesHeld_ = 2;
};

const QFModels_ExecutorOperations ModelCore::kExecutorOperations = {
    [](void*, QFModels_Executor* self, QFModels_ExecutorFunction fn, void* arg, QFModels_Cleanup cleanup) {
        const auto run = [=] { fn(self, arg); };
        return of(self).client.add(false, run, arg, cleanup);
    },
    [](QFModels_Executor* self) { --of(self).sidesHeld_; },
    LockOf<std::mutex>::make,
};

const QFModels_ServerOperations ModelCore::kServerOperations = {
    [](QFModels_Server* self, bool atFront, QFModels_ServerFunction fn, void* arg, QFModels_Cleanup cleanup) {
        const auto run = [=] { fn(self, arg); };
        return of(self).server.add(atFront, run, arg, cleanup);
    },
    [](QFModels_Server* self) { --of(self).sidesHeld_; },
    [](QFModels_Server* self, QFModels_Model*, QFModels_Model*, const char* name, QFModels_ServerData*) {
        of(self).served.push_back(name);
    },
    [](QFModels_Server* self, QFModels_Model* model) {
        of(self).served.push_back("close");
        QFModels_Model_serverClose(model);
    },
    [](QFModels_Server* self, QFModels_Model*, const char* name, QFModels_ServerData*) {
        of(self).served.push_back(name);
    },
};

const QFModels_ObserverOperations ModelCore::kObserverOperations = {
    [](QFModels_Observer* self) { --of(self).observersHeld_; },
    [](QFModels_Observer*, lua_State*, int value) { return textData(std::to_string(value).c_str()).release(); },
    [](QFModels_Observer* self, QFModels_Executor*, QFModels_Model*, void*, QFModels_ClientData** data) {
        const ModelData taken(std::exchange(*data, nullptr));
        of(self).heard_.push_back(QFModels_StringClientData_getText(taken.get()));
    },
    [](QFModels_Observer* self, QFModels_Executor*, QFModels_Model*, void*, const char* text) {
        of(self).heard_.push_back(text ? text : "no text");
    },
    [](QFModels_Observer* self, QFModels_Executor*, QFModels_Model*, void*) { of(self).heard_.push_back("done"); },
};

TEST_F(ModelCore, NewsReplacesWhatIsUndeliveredExceptForDone) {
    QFModels_Model* model = openAndServe();
    QFModels_Model_serverPostError(model, "replaced");
    post(model, {1, 2, 3});
    EXPECT_THAT(heard(), ElementsAre("3"));
    QFModels_Model_serverPostError(model, nullptr);
    EXPECT_THAT(heard(), ElementsAre("no text"));
    post(model, {4});
    QFModels_Model_serverPostDone(model);
    post(model, {5});
    EXPECT_THAT(heard(), ElementsAre("4", "done"));
}

TEST_F(ModelCore, SuspensionHoldsDeliveries) {
    QFModels_Model* model = openAndServe();
    QFModels_Model_serverSetDeliverAllValues(model);
    post(model, {1});
    QFModels_Model_clientSetSuspendUpdates(model, true);
    post(model, {2});
    sendEvent(model);
    settle();
    EXPECT_THAT(heard(), IsEmpty());
    QFModels_Model_clientSetSuspendUpdates(model, false);
    QFModels_Model_clientSetSuspendUpdates(model, false);
    EXPECT_THAT(heard(), ElementsAre("1", "2"));
}

TEST_F(ModelCore, EventsHoldDeliveriesUntilTheyArriveOrAreDropped) {
    QFModels_Model* model = openAndServe();
    for (const bool serverRunsThem : {true, false}) {
        sendEvent(model);
        post(model, {1});
        sendEvent(model);
        EXPECT_THAT(heard(), IsEmpty());
        server.drain(serverRunsThem);
        EXPECT_THAT(heard(), ElementsAre("1"));
    }
    EXPECT_THAT(served, ElementsAre("event", "event"));
}

TEST_F(ModelCore, OpensAndClosesJumpTheQueueButNeverTheirOwnModelsWork) {
    QFModels_Model* idle = openAndServe();
    QFModels_Model* busy = open("busy");
    sendEvent(busy);
    open("child of busy", busy);
    close(busy);
    open("child of idle", idle);
    server.drain();
    EXPECT_THAT(served, ElementsAre("child of idle", "busy", "event", "child of busy", "close"));
}

TEST_F(ModelCore, ClientThatClosesFirstHearsNothingMore) {
    QFModels_Model* model = openAndServe();
    post(model, {1});
    close(model);
    post(model, {2});
    close(open("never opened"));
    settle();
    EXPECT_THAT(heard(), IsEmpty());
    EXPECT_THAT(served, ElementsAre("close"));
}

TEST_F(ModelCore, ServerThatClosesFirstHearsNothingMore) {
    QFModels_Model* model = openAndServe();
    QFModels_Factory_clientClose(std::exchange(factory, nullptr));
    post(model, {1});
    QFModels_Model_serverClose(model);
    sendEvent(model);
    settle();
    EXPECT_THAT(heard(), ElementsAre("1", "done"));
    close(model);
    settle();
    EXPECT_THAT(served, IsEmpty());
}

TEST_F(ModelCore, OpenThatNeverRunsFails) {
    open("dropped");
    close(open("dropped after its close"));
    server.drain(false);
    server.refuses = true;
    open("refused");
    EXPECT_THAT(heard(), ElementsAre("Open model failed", "Open model failed", "done", "done"));
    client.refuses = true;
}

TEST_F(ModelCore, SidesAreReleasedEvenIfTheirThreadsDropTheLastWork) {
    QFModels_Factory_clientClose(std::exchange(factory, nullptr));
    server.drain(false);
    client.drain(false);
}

}  // namespace
}  // namespace qf::models
