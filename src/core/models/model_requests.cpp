// From the client to the server: opening, events and closing.

#include <string>

#include "core/models/model.h"

using namespace qf;
using namespace qf::models;

namespace {

/// A copy of a text that may be NULL.
class Name {
public:
    // The text is copied because the request runs later on the server, when the caller's buffer
    // may be gone. NULL stays distinct from an empty text.
    explicit Name(const char* text) : text_(text ? std::optional<std::string>(text) : std::nullopt) {}
    const char* get() const { return text_ ? text_->c_str() : nullptr; }

private:
    std::optional<std::string> text_;
};

}  // namespace

class QFModels_Model::OpenRequest {
public:
    // The model's own counts fall again in beginServerSide(), but the parent's falls in the
    // destructor, so the parent counts this open as pending until openModel() has returned.
    OpenRequest(Model& model, Model* parent, const char* name, ModelData arguments)
        : model_(&model), parent_(parent), name_(name), arguments_(std::move(arguments)) {
        ++model_->ownCallsPending_;
        ++model_->callsPending_;
        if (parent_) ++parent_->callsPending_;
    }

    // A request destroyed without having run still starts the server side, posts an error and
    // closes it again, which keeps the counts and references in balance.
    ~OpenRequest() {
        if (!begun_) {
            beginServerSide();
            model_->postError("Open model failed");
            model_->closeServerSide();
        }
        if (parent_) --parent_->callsPending_;
    }

    void run(QFModels_Server& server) {
        model_->factory_->withLock([this] { model_->noticeClientClose(); });
        // Has to come before the test below: until it runs, this open itself is in callsPending_
        // and the count can't be zero.
        beginServerSide();
        // Even a closed model is opened while its events or sub-models are still to come.
        if (model_->clientClosedSeen_ && model_->callsPending_ == 0) {
            model_->closeServerSide();
        } else {
            server.operations->openModel(&server, model_.get(), parent_.get(), name_.get(), arguments_.get());
        }
    }

private:
    // Adds the server side's reference. Setting begun_ keeps the destructor from doing all this a
    // second time after run().
    void beginServerSide() {
        begun_ = true;
        --model_->ownCallsPending_;
        --model_->callsPending_;
        model_->retain();
    }

    const Ref<Model> model_;
    const Ref<Model> parent_;
    const Name name_;
    const ModelData arguments_;
    bool begun_ = false;
};

/// Deliveries are held for as long as one of these exists, so the client never sees a value older than its own event.
class QFModels_Model::PostedEvent {
public:
    PostedEvent(Model& model, const char* name, ModelData data) : model_(&model), name_(name), data_(std::move(data)) {
        model_->factory_->withLock([this] { ++model_->eventsToServer_; });
        ++model_->ownCallsPending_;
        ++model_->callsPending_;
    }

    // Runs for a dropped event too, so a request that never reached the server doesn't hold
    // deliveries back for good.
    ~PostedEvent() {
        model_->eventReachedServer();
        --model_->ownCallsPending_;
        --model_->callsPending_;
    }

    void run(QFModels_Server& server) {
        if (!model_->serverClosed_) server.operations->receiveEvent(&server, model_.get(), name_.get(), data_.get());
    }

private:
    const Ref<Model> model_;
    const Name name_;
    const ModelData data_;
};

struct QFModels_Model::CloseRequest {
    void run(QFModels_Server& server) {
        model->clientClosedSeen_ = true;
        if (!model->serverClosed_) server.operations->closeModel(&server, model.get());
    }

    Ref<Model> model;
};

// Returns null when the parent's client side has closed. With one event of the parent still
// queued, its ownCallsPending_ is 1 and the open goes to the back; at 0 it goes to the front.
// Opens of the parent's other sub-models don't count there.
Ref<Model> QFModels_Model::open(Factory& factory, Model* parent, const char* name, ModelData arguments,
                                QFModels_Observer* observer, void* context) {
    if (parent && parent->clientState_ == ClientState::closed) return nullptr;
    auto model = adoptRef(new Model(factory, observer, context));
    auto request = std::make_unique<OpenRequest>(*model, parent, name, std::move(arguments));
    // An open jumps the server's queue, but never overtakes its parent's open or events.
    const bool atFront = !parent || parent->ownCallsPending_ == 0;
    (parent ? parent->factory() : factory).runOnServer(std::move(request), atFront);
    return model;
}

void QFModels_Model::postEvent(const char* name, ModelData data) {
    if (clientState_ == ClientState::closed || serverClosedSeen_) return;
    factory_->runOnServer(std::make_unique<PostedEvent>(*this, name, std::move(data)), false);
}

void QFModels_Model::closeClientSide() {
    if (clientState_ == ClientState::closed) return;
    // Takes over the reference that open() gave the client. The model may be gone once this
    // returns.
    const auto clientReference = adoptRef(this);
    // Swapped out under the lock but destroyed after it is released, and before clientReference
    // lets go of the model.
    std::deque<Event> undelivered;
    bool serverIsOpen = false;
    factory_->withLock([&] {
        clientState_ = ClientState::closed;
        serverIsOpen = !serverClosed_;
        undelivered.swap(events_);
    });
    if (!serverIsOpen) return;
    // With an open or event still queued, callsPending_ is at least 1 and the close goes to the
    // back, behind them.
    factory_->runOnServer(std::make_unique<CloseRequest>(CloseRequest{clientReference}), callsPending_ == 0);
}
