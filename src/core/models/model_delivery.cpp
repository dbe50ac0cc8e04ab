// From the server to the client: the queue of events, and when they are delivered.

#include "base/scope_exit.h"
#include "core/models/model.h"

using namespace qf;
using namespace qf::models;

void QFModels_Model::postValues(lua_State* L, int firstIndex) {
    if (!acceptsPosts()) return;
    // Converting the values can run a finalizer, and that can close the server's side.
    const Ref<Model> keptAlive(this);
    ModelData values(observer_->operations->makeData(observer_.get(), L, firstIndex));
    // Asked again, because a close during the conversion has already queued done, and nothing may
    // follow that.
    if (acceptsPosts()) post({EventType::data, std::move(values)});
}

void QFModels_Model::postError(const char* text) {
    if (acceptsPosts()) post({EventType::error, textData(text)});
}

void QFModels_Model::postDone() {
    if (acceptsPosts()) post({EventType::done, nullptr});
}

void QFModels_Model::post(Event event) {
    bool deliver = false;
    // Whatever is dropped or replaced stays in `event`, to be released outside the lock.
    factory_->withLock([&] {
        if (noticeClientClose()) return;
        if (event.type == EventType::done) doneQueued_ = true;
        // Without deliverAllValues_ the newest event wins: posts of 1, 2 and 3 before a delivery
        // leave just 3. Done is appended instead, so the last value still arrives: 3, done.
        if (events_.empty() || deliverAllValues_ || event.type == EventType::done) {
            events_.push_back(std::move(event));
        } else {
            std::swap(events_.front(), event);
        }
        deliver = requestDelivery();
    });
    if (deliver) scheduleDelivery();
}

void QFModels_Model::closeServerSide() {
    if (serverClosed_) return;
    // Takes over the server's reference, which goes when this returns. The check above keeps a
    // second call from giving it up twice.
    const auto serverReference = adoptRef(this);
    // Comes before serverClosed_ is set, as a closed model refuses posts. If done was queued
    // earlier this adds nothing, so the client gets onCompleted at most once.
    postDone();
    bool deliver = false;
    factory_->withLock([&] {
        serverClosed_ = true;
        doneQueued_ = true;
        // Even with nothing queued, a delivery is how the client learns of the close.
        deliver = !noticeClientClose() && requestDelivery();
    });
    if (deliver) scheduleDelivery();
}

void QFModels_Model::setSuspended(bool suspended) {
    bool deliver = false;
    factory_->withLock([&] {
        if (clientState_ == ClientState::closed) return;
        clientState_ = suspended ? ClientState::suspended : ClientState::open;
        // Resuming sends off a delivery that was held during the suspension. On suspending,
        // mayDeliver is false and nothing goes out.
        deliver = releaseHeldDelivery();
    });
    if (deliver) scheduleDelivery();
}

void QFModels_Model::eventReachedServer() {
    bool deliver = false;
    factory_->withLock([&] {
        // With two events on their way, the first call leaves 1 and the delivery stays held; the
        // second reaches 0 and can release it.
        --eventsToServer_;
        deliver = !noticeClientClose() && releaseHeldDelivery();
    });
    if (deliver) scheduleDelivery();
}

bool QFModels_Model::noticeClientClose() {
    const bool closed = clientState_ == ClientState::closed;
    if (closed) clientClosedSeen_ = true;
    return closed;
}

bool QFModels_Model::requestDelivery() {
    // A delivery that is already scheduled stays as it is and gives false, so at most one is
    // queued at a time.
    if (deliveryState_ == DeliveryState::idle) deliveryState_ = DeliveryState::held;
    return releaseHeldDelivery();
}

bool QFModels_Model::releaseHeldDelivery() {
    if (deliveryState_ != DeliveryState::held || !mayDeliver()) return false;
    deliveryState_ = DeliveryState::scheduled;
    return true;
}

void QFModels_Model::scheduleDelivery() {
    const auto deliver = [](QFModels_Executor* executor, void* model) {
        static_cast<Model*>(model)->deliverOneEvent(executor);
    };
    const auto letGo = [](void* model) { static_cast<Model*>(model)->release(); };
    // The leaked reference keeps the model alive on the way, and letGo gives it back.
    factory_->runOnClient(context_, deliver, Ref<Model>(this).leak(), letGo);
}

void QFModels_Model::deliverOneEvent(QFModels_Executor* executor) {
    std::optional<Event> event;
    bool moreToDeliver = false;
    factory_->withLock([&] {
        if (serverClosed_) serverClosedSeen_ = true;
        // The client may have been suspended or have sent an event since this was scheduled. The
        // events then stay queued until releaseHeldDelivery lets a new delivery go.
        if (!mayDeliver()) {
            deliveryState_ = DeliveryState::held;
            return;
        }
        if (!events_.empty()) {
            event = std::move(events_.front());
            events_.pop_front();
        }
        moreToDeliver = !events_.empty();
        // While more events wait, the state stays scheduled, so a post made during the
        // notification does not queue a second delivery.
        if (!moreToDeliver) deliveryState_ = DeliveryState::idle;
    });
    if (event) notifyObserver(executor, std::move(*event));
    // One event for each turn, so that the client's other work runs in between.
    if (moreToDeliver) scheduleDelivery();
}

void QFModels_Model::notifyObserver(QFModels_Executor* executor, Event event) {
    QFModels_Observer* observer = observer_.get();
    switch (event.type) {
        case EventType::data: {
            QFModels_ClientData* data = event.payload.release();
            // An observer that keeps the data sets the pointer to null; otherwise the payload
            // takes it back and frees it.
            const ScopeExit releaseUnlessTaken([&] { event.payload.reset(data); });
            return observer->operations->onNext(observer, executor, this, context_, &data);
        }
        case EventType::error: {
            const char* text = QFModels_StringClientData_getText(event.payload.get());
            return observer->operations->onError(observer, executor, this, context_, text);
        }
        case EventType::done: return observer->operations->onCompleted(observer, executor, this, context_);
    }
}
