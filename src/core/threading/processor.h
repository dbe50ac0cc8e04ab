#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>

#include "core/threading/dispatch_queue.h"
#include "core/threading/handler.h"
#include "core/threading/lock_object.h"
#include "core/threading/message.h"
#include "core/threading/references.h"

/// An actor: a queue of messages that a thread of its own, the pump, hands to a handler one by one. It runs while it
/// has strong references; after the last it handles what is left and terminates.
///
/// Any thread that holds a reference of either kind may call. No foreign code runs under the processor's lock.
struct QFMessaging_Processor {
public:
    /// Empty, with the handler released, when no thread can be started. `id` and `predecessor` are for the registry:
    /// the new processor starts when the one that had its id has terminated.
    static qf::StrongProcessor create(std::string_view name, qf::OwnedHandler handler, qf::Selector* id = nullptr,
                                      qf::WeakProcessor predecessor = nullptr);

    /// Returns when every processor whose last reference has gone is destroyed.
    static void awaitDestructions();

    /// From then on the processor accepts nothing.
    bool isClosing() const { return closing_; }
    bool didTerminate() const { return terminated_; }

    /// Takes the message's contents, unless the processor is closing: then it gives false.
    bool enqueue(qf::Message& message, qf::Placement placement);
    bool enqueueExternalMessage(qf::Selector* selector, qf::Ref<qf::Data> data,
                                qf::Placement placement = qf::Placement::back);
    void enqueuePulseAfterDelay(double seconds);
    void enqueueIdle();

    /// Replaces the handler by one that answers every request "done" with this selector and data.
    void handlerDidFail(qf::Selector* selector, qf::Ref<qf::Data> data);

private:
    friend qf::StrongReference;
    friend qf::WeakReference;
    friend qf::StrongProcessor qf::strongRef(qf::Processor* processor);

    using Lock = std::unique_lock<QFMessaging_LockObject>;

    enum class Action { none, awaitPredecessor, init, replaceFailedHandler, handleMessage, idle, terminate };

    struct Failure {
        qf::Selector* selector = nullptr;
        qf::Ref<qf::Data> data;
    };

    /// A scheduled step of the pump. It holds a weak reference.
    struct PumpJob final : qf::Job {
        explicit PumpJob(qf::Processor& owner) : processor(owner) {}
        void run() override;
        void dispose() override { qf::WeakReference::release(&processor); }
        qf::Processor& processor;
    };

    QFMessaging_Processor(qf::Ref<qf::DispatchQueue> queue, qf::OwnedHandler handler, qf::Selector* id,
                          qf::WeakProcessor predecessor);
    ~QFMessaging_Processor();

    // The pump. Each function that takes the lock gives it up.
    void schedulePump(Lock lock);
    void step(Lock lock);
    Action chooseAction();
    bool hasWork() const;

    // What a step does, on the processor's thread and without the lock.
    void awaitPredecessor() const;
    void replaceFailedHandler();
    void handle(const qf::Message& message);
    void idle();
    void terminate();

    qf::Counted<qf::Counter::processors> countedAsProcessor_;
    qf::Counted<> countedAsObject_;
    const qf::Ref<qf::DispatchQueue> queue_;
    qf::Selector* const id_;
    qf::OwnedHandler handler_;  ///< Only the processor's thread touches it.
    PumpJob pumpJob_{*this};

    /// Once zero, it stays zero.
    std::atomic<uint32_t> strongCount_{1};
    /// The strong references together hold one.
    std::atomic<uint32_t> weakCount_{1};
    std::atomic<bool> terminated_{false};

    QFMessaging_LockObject lock_;  ///< Guards changes to what follows.
    std::atomic<bool> closing_{false};
    bool pumpScheduled_ = false;
    bool needsInit_ = true;
    bool idleRequested_ = false;
    bool handlerFailed_ = false;
    std::deque<qf::Message> messages_;
    qf::WeakProcessor predecessor_;
    Failure failure_;
};
