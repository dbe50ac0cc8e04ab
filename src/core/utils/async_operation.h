#pragma once

#include <memory>

#include "core/lua/binding/call.h"
#include "core/processor/observable.h"

namespace qf {

enum class OperationKind {
    unspecified = 1,
    digestFile = 2,
    digestData = 3,
    copyToUniquelyNamedFile = 4,
    moveFile = 5,
    calculatePathSize = 6,
    readFile = 7,
    saveFile = 8,
    saveToUniquelyNamedFile = 9,
    moveToUniquelyNamedFile = 23,
};

/// Work that Lua starts and the task pool does. A derived class reads its arguments, from index 2, in its constructor.
class QFAsyncObservableOperation {
public:
    /// Goes to the observer as "data" and then "done", or as "error" alone.
    struct Outcome {
        bool succeeded;
        lua::Cargo value;
    };

    virtual ~QFAsyncObservableOperation() = default;

    /// Runs at most once, on a thread of the pool.
    virtual Outcome run() = 0;
    virtual OperationKind kind() const { return OperationKind::unspecified; }

    /// The Lua function of an operation: takes the observer's callback first, and gives the observable.
    template <class Operation>
    static int start_L(lua_State* L) {
        Ref<Observable> observable = pushObservable(L);
        dispatch(std::make_unique<Operation>(L), std::move(observable));
        return 1;
    }

private:
    static Ref<Observable> pushObservable(lua_State* L);
    static void dispatch(std::unique_ptr<QFAsyncObservableOperation> operation, Ref<Observable> observable);
};

template <OperationKind code>
class OperationOfKind : public QFAsyncObservableOperation {
public:
    OperationKind kind() const final { return code; }
};

template <class Operation>
constexpr lua_CFunction kStart = lua::entry<QFAsyncObservableOperation::start_L<Operation>>;

}  // namespace qf
