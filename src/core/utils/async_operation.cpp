#include "core/utils/async_operation.h"

#include <algorithm>

#include "core/threading/task_pool.h"

namespace qf {
namespace {

using Operation = QFAsyncObservableOperation;

/// The callback, two paths and an option.
constexpr int kFixedArguments = 4;

Operation::Outcome outcomeOf(Operation& operation) {
    try {
        return operation.run();
    } catch (const std::exception&) {
        return {false, lua::Cargo::of("unknown error")};
    }
}

void QFAsyncObservableOperation_runWork(std::unique_ptr<Operation> operation, Observable& observable) {
    if (observable.isDone()) return;
    Operation::Outcome outcome = outcomeOf(*operation);
    // Before the observer hears of the end: the operation's data may be a mapping that keeps a file locked.
    operation.reset();

    if (!outcome.succeeded) return observable.sendError(std::move(outcome.value));
    observable.sendData(std::move(outcome.value));
    observable.sendDone();
}

}  // namespace

Ref<Observable> Operation::pushObservable(lua_State* L) {
    // The observable must not land in the slot of an argument that was left out.
    lua_settop(L, std::max(lua_gettop(L), kFixedArguments));
    return Observable::pushNew(L);
}

void Operation::dispatch(std::unique_ptr<Operation> operation, Ref<Observable> observable) {
    dispatchTask([operation = std::move(operation), observable = std::move(observable)]() mutable {
        QFAsyncObservableOperation_runWork(std::move(operation), *observable);
    });
}

}  // namespace qf
