#pragma once

#include <atomic>
#include <deque>
#include <optional>

#include "core/models/data.h"
#include "core/models/factory.h"

/// One open model, shared by its client and its server, either of which may close first. Each side holds a reference
/// until it closes, and so does every piece of work on its way between the two threads.
struct QFModels_Model : qf::RefCounted<QFModels_Model> {
public:
    using ModelData = qf::models::ModelData;

    // The client's thread.

    /// Gives the client's reference; empty when `parent`, which may be null, is closed.
    static qf::Ref<QFModels_Model> open(QFModels_Factory& factory, QFModels_Model* parent, const char* name,
                                        ModelData arguments, QFModels_Observer* observer, void* context);
    QFModels_Factory& factory() const { return *factory_; }
    void postEvent(const char* name, ModelData data);
    void setSuspended(bool suspended);
    /// Gives up the client's reference.
    void closeClientSide();

    // The server's thread.

    void postValues(lua_State* L, int firstIndex);
    void postError(const char* text);
    void postDone();
    void deliverAllValues() { deliverAllValues_ = true; }
    /// Gives up the server's reference.
    void closeServerSide();

private:
    enum class EventType { data, error, done };
    struct Event {
        EventType type;
        ModelData payload;
    };

    enum class ClientState { open, suspended, closed };
    enum class DeliveryState {
        idle,
        /// One delivery is queued at the client's executor.
        scheduled,
        /// There is something to deliver, but the client is suspended or has events on their way.
        held,
    };

    class OpenRequest;
    class PostedEvent;
    struct CloseRequest;

    QFModels_Model(QFModels_Factory& factory, QFModels_Observer* observer, void* context)
        : factory_(&factory), observer_(observer), context_(context) {}

    bool acceptsPosts() const { return !serverClosed_ && !clientClosedSeen_ && !doneQueued_; }
    void post(Event event);
    void eventReachedServer();

    // Under the lock. A result of true obliges the caller to `scheduleDelivery` after unlocking.
    bool noticeClientClose();
    bool mayDeliver() const { return clientState_ == ClientState::open && eventsToServer_ == 0; }
    [[nodiscard]] bool requestDelivery();
    [[nodiscard]] bool releaseHeldDelivery();

    void scheduleDelivery();
    void deliverOneEvent(QFModels_Executor* executor);
    void notifyObserver(QFModels_Executor* executor, Event event);

    const qf::Ref<QFModels_Factory> factory_;
    const qf::models::Owned<QFModels_Observer> observer_;
    void* const context_;

    /// This model's open and events that the server has not run yet.
    std::atomic<uint32_t> ownCallsPending_{0};
    /// Those, and the unfinished opens of its sub-models.
    std::atomic<uint32_t> callsPending_{0};

    // Guarded by the factory's lock.
    std::deque<Event> events_;
    DeliveryState deliveryState_ = DeliveryState::idle;
    uint32_t eventsToServer_ = 0;

    // Each side also reads these without the lock, to skip work that would be wasted.
    std::atomic<ClientState> clientState_{ClientState::open};
    std::atomic<bool> serverClosedSeen_{false};
    std::atomic<bool> clientClosedSeen_{false};
    std::atomic<bool> deliverAllValues_{false};
    std::atomic<bool> serverClosed_{false};
    std::atomic<bool> doneQueued_{false};
};

namespace qf::models {
using Model = QFModels_Model;
}
