/*
 * Gives Lua tests observables that native code feeds. A script is a plain function that sends
 * values, an error or a completion to one observable; it runs either before the observable is
 * returned to Lua or on a dispatch queue. For cancellation, two slots shared by the whole process
 * remember the spy and the observable made last. A test therefore has to call `cancelSpy` before
 * it makes the observable that the spy is to watch.
 */
#include "luatest/observable_examples.h"

#include <mutex>

#include "core/lua/ks_data.h"
#include "core/processor/observable.h"
#include "core/threading/dispatch_queue.h"

namespace qf::luatest {
namespace {

using Script = void (*)(Observable*);

constexpr const char* kText = "testing, testing, testing ...";
constexpr const char* kTextFromAnotherThread = "from another thread";

// Sends one cargo per value, from left to right, as the comma operator orders them. `leak` gives
// up the reference that the send then releases.
template <class... Values>
void sendViaCargo(Observable* observable, const Values&... values) {
    (QFRxNativeObservable_sendAndReleaseTransitCargo(observable, lua::Cargo::of(values).leak()), ...);
}

// Four values arrive, the text, the number, true and false, and then the completion.
void sendShortcuts(Observable* observable, const char* text, double number) {
    QFRxNativeObservable_sendString(observable, text);
    QFRxNativeObservable_sendNumber(observable, number);
    QFRxNativeObservable_sendBoolean(observable, true);
    QFRxNativeObservable_sendBoolean(observable, false);
    QFRxNativeObservable_sendCompleted(observable);
}

void valueViaCargo(Observable* observable) {
    sendViaCargo(observable, kText);
    QFRxNativeObservable_sendCompleted(observable);
}

void dataViaCargo(Observable* observable) {
    lua::Cargo data = lua::dataCargo(copyByteArray(asBytes("some data")));
    QFRxNativeObservable_sendAndReleaseTransitCargo(observable, data.leak());
    QFRxNativeObservable_sendCompleted(observable);
}

void sequenceViaCargo(Observable* observable) {
    sendViaCargo(observable, kText, 42, 43, 44);
    QFRxNativeObservable_sendCompleted(observable);
}

void sequenceViaShortcuts(Observable* observable) {
    sendShortcuts(observable, kText, 42);
}

void errorViaCargo(Observable* observable) {
    QFRxNativeObservable_sendErrorViaTransitCargo(observable, lua::Cargo::of(kText).leak());
}

void errorValue(Observable* observable) {
    QFRxNativeObservable_sendErrorString(observable, kText);
}

// The error takes the place of a completion, after four values have been sent.
void sequenceWithError(Observable* observable) {
    sendViaCargo(observable, kText, 42, 43, 44);
    QFRxNativeObservable_sendErrorString(observable, "expected error");
}

void wholeSequence(Observable* observable) {
    sendShortcuts(observable, kTextFromAnotherThread, 53);
}

// Sends neither completion nor error, so that the observable is still open when a test cancels it.
void unfinishedSequence(Observable* observable) {
    QFRxNativeObservable_sendString(observable, kTextFromAnotherThread);
}

// The script is a template argument, so each one gets a plain Lua function of its own. It has
// finished sending before Lua receives the observable.
template <Script script>
int immediate_L(lua_State* L) {
    script(QFRxNativeObservable_pushNew_L(L));
    return 1;
}

void runOnNewThread(lua_State* L, Script script, Ref<Observable> observable) {
    const Ref<DispatchQueue> queue = DispatchQueue::create("QFRxNativeObservableExamples");
    if (!queue) lua::raise(L, "QFRxNativeObservableExamples: cannot start a thread");
    // The closure owns a reference, so the observable outlives the script even if Lua has dropped
    // it by then.
    queue->asyncDo([script, observable = std::move(observable)] { script(observable.get()); });
}

int sequenceFromAnotherThread_L(lua_State* L) {
    runOnNewThread(L, wholeSequence, Observable::pushNew(L));
    return 1;
}

/// Holds an observable for all threads.
class SharedSlot {
public:
    // The reference is copied under the lock, so the caller's observable stays alive even if
    // another thread replaces it right after.
    Ref<Observable> get() {
        const std::lock_guard lock(mutex_);
        return observable_;
    }

    void set(Ref<Observable> observable) {
        const std::lock_guard lock(mutex_);
        // The old observable ends up in the parameter, which is destroyed after the lock guard.
        // Its release therefore runs outside the mutex and can't block on it.
        std::swap(observable_, observable);
    }

private:
    std::mutex mutex_;
    Ref<Observable> observable_;
};

struct CancellationExamples {
    SharedSlot spy;
    SharedSlot last;
};

CancellationExamples& cancellation() {
    // Never destroyed, so that a thread still running at exit finds the slots intact.
    static auto& examples = *new CancellationExamples;
    return examples;
}

/// The context is a reference to the spy, or null when there was none.
void reportToSpy(void* context, Observable*, int cancelled) {
    auto* spy = static_cast<Observable*>(context);
    QFRxNativeObservable_sendBoolean(spy, cancelled);
    // Also gives up the reference that `spiedOn_L` leaked into the context, so the spy must not be
    // touched after this.
    QFRxNativeObservable_sendCompletedAndRelease(spy);
}

template <Script script>
int spiedOn_L(lua_State* L) {
    const Ref<Observable> observable = Observable::pushNew(L);
    cancellation().last.set(observable);
    if (observable->isDone()) lua::raise(L, "QFRxNativeObservable_isDone returned done upon creation");
    // Set before the script starts on its thread, so that even a sequence that completes at once
    // finds the handler in place. The slot keeps its own reference; the leaked one belongs to the
    // handler.
    observable->setCancelHandler(reportToSpy, cancellation().spy.get().leak());
    runOnNewThread(L, script, observable);
    return 1;
}

int cancelSpy_L(lua_State* L) {
    const Ref<Observable> spy = Observable::pushNew(L);
    cancellation().spy.set(spy);
    // A first false shows that the spy works before anything is reported. If the watched
    // observable is then cancelled, the spy has sent false, true and its completion.
    QFRxNativeObservable_sendBoolean(spy.get(), false);
    return 1;
}

int lastCancelObservableIsDone_L(lua_State* L) {
    // The temporary reference lives until the end of the whole expression, so the raw pointer
    // stays valid during the call.
    return lua::results(L, QFRxNativeObservable_isDone(cancellation().last.get().get()));
}

// Empties the slots only: a spy already handed to a cancel handler lives on until `reportToSpy`
// releases it.
int clearCancelSpy_L(lua_State*) {
    cancellation().spy.set(nullptr);
    cancellation().last.set(nullptr);
    return 0;
}

// `QFRxNativeObservable_sendCompleted` has the signature of a script, so it serves directly as the
// empty sequence.
const luaL_Reg kFunctions[] = {
    {"immediateEmpty", lua::entry<immediate_L<QFRxNativeObservable_sendCompleted>>},
    {"immediateValueViaCargo", lua::entry<immediate_L<valueViaCargo>>},
    {"immediateDataViaCargo", lua::entry<immediate_L<dataViaCargo>>},
    {"immediateSequenceViaCargo", lua::entry<immediate_L<sequenceViaCargo>>},
    {"immediateSequenceViaShortcuts", lua::entry<immediate_L<sequenceViaShortcuts>>},
    {"immediateErrorViaCargo", lua::entry<immediate_L<errorViaCargo>>},
    {"immediateErrorValue", lua::entry<immediate_L<errorValue>>},
    {"immediateSequenceWithError", lua::entry<immediate_L<sequenceWithError>>},
    {"sequenceFromAnotherThread", lua::entry<sequenceFromAnotherThread_L>},
    {"observableToCancel", lua::entry<spiedOn_L<unfinishedSequence>>},
    {"observableToNotCancel", lua::entry<spiedOn_L<wholeSequence>>},
    {"cancelSpy", lua::entry<cancelSpy_L>},
    {"lastCancelObservableIsDone", lua::entry<lastCancelObservableIsDone_L>},
    {"clearCancelSpy", lua::entry<clearCancelSpy_L>},
    {},
};

}  // namespace

int luaopen_QFRxNativeObservableExamples(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf::luatest
