// QFQueueingImp: stacks, queues and priority queues, each a set of closures over a state and a table of items.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <new>

#include "core/lua/binding/values.h"
#include "core/utils/modules.h"

namespace qf {
namespace {

constexpr int kState = lua_upvalueindex(1);
constexpr int kItems = lua_upvalueindex(2);

template <class State>
State& checkCall(lua_State* L, int expectedArguments) {
    if (const int count = lua_gettop(L); count != expectedArguments) {
        luaL_error(L, "Wrong number of parameters. Expected %d, got %d.", expectedArguments, count);
    }
    return *static_cast<State*>(lua_touserdata(L, kState));
}

template <class State>
int pushClosures(lua_State* L, std::initializer_list<lua_CFunction> functions) {
    lua_settop(L, 0);
    new (lua_newuserdata(L, sizeof(State))) State;
    lua_newtable(L);
    for (const lua_CFunction function : functions) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 2);
        lua_pushcclosure(L, function, 2);
    }
    return static_cast<int>(functions.size());
}

template <class State>
int isEmpty_L(lua_State* L) {
    return lua::results(L, checkCall<State>(L, 0).isEmpty());
}

int pushItem(lua_State* L, uint32_t position) {
    lua_rawgeti(L, kItems, static_cast<int>(position));
    return 1;
}

/// Pops the value.
void storeItem(lua_State* L, uint32_t position) {
    lua_rawseti(L, kItems, static_cast<int>(position));
}

int takeItem(lua_State* L, uint32_t position) {
    pushItem(L, position);
    lua_pushnil(L);
    storeItem(L, position);
    return 1;
}

/// A stack or a queue, whose items lie after `head` and up to `tail`. In a queue that never runs empty, both wrap.
struct Sequence {
    bool isEmpty() const { return head == tail; }

    uint32_t head = 0;
    uint32_t tail = 0;
};

int pushBack_L(lua_State* L) {
    Sequence& sequence = checkCall<Sequence>(L, 1);
    if (lua_isnil(L, 1)) return 0;
    storeItem(L, sequence.tail + 1);
    ++sequence.tail;
    return 0;
}

int popBack_L(lua_State* L) {
    Sequence& sequence = checkCall<Sequence>(L, 0);
    return sequence.isEmpty() ? 0 : takeItem(L, sequence.tail--);
}

int popFront_L(lua_State* L) {
    Sequence& sequence = checkCall<Sequence>(L, 0);
    if (sequence.isEmpty()) return 0;
    takeItem(L, ++sequence.head);
    if (sequence.isEmpty()) sequence = {};
    return 1;
}

int peekFront_L(lua_State* L) {
    const Sequence& sequence = checkCall<Sequence>(L, 0);
    return sequence.isEmpty() ? 0 : pushItem(L, sequence.head + 1);
}

int peekBack_L(lua_State* L) {
    const Sequence& sequence = checkCall<Sequence>(L, 0);
    return sequence.isEmpty() ? 0 : pushItem(L, sequence.tail);
}

/// A binary heap with the greatest priority on top. Only its nodes move: the Lua values stay where they were stored.
struct Heap {
    struct Node {
        double priority;
        /// Of the priority as it was given, which may be a string. The item follows it.
        uint32_t position;
    };

    bool isEmpty() const { return count == 0; }
    uint32_t freePosition() const { return nodes[count].position; }

    /// Of the values at `freePosition`.
    void add(double priority) {
        const Node added{priority, freePosition()};
        size_t hole = count++;
        for (; hole > 0 && nodes[(hole - 1) / 2].priority < priority; hole = (hole - 1) / 2) {
            nodes[hole] = nodes[(hole - 1) / 2];
        }
        nodes[hole] = added;
    }

    /// Gives the position of its values.
    uint32_t removeTop() {
        const Node top = nodes[0], last = nodes[--count];
        size_t hole = 0;
        for (size_t child = 1; child < count; hole = child, child = 2 * hole + 1) {
            child += child + 1 < count && nodes[child + 1].priority > nodes[child].priority;
            if (last.priority >= nodes[child].priority) break;
            nodes[hole] = nodes[child];
        }
        nodes[hole] = last;
        nodes[count] = top;
        return top.position;
    }

    /// A userdata among the items. The nodes from `count` on hold the positions that are free.
    Node* nodes = nullptr;
    size_t count = 0;
    size_t capacity = 0;
};

void grow(lua_State* L, Heap& heap) {
    constexpr uint32_t kPositionOfNodes = 0;
    constexpr size_t kFirstCapacity = 8;
    const size_t capacity = std::max(2 * heap.capacity, kFirstCapacity);
    auto* nodes = static_cast<Heap::Node*>(lua_newuserdata(L, capacity * sizeof(Heap::Node)));
    // That may have run a finalizer which filled this very queue.
    if (heap.capacity >= capacity) return lua_pop(L, 1);
    std::copy_n(heap.nodes, heap.capacity, nodes);
    for (size_t spare = heap.capacity; spare < capacity; ++spare) {
        nodes[spare] = {0, static_cast<uint32_t>(2 * spare + 1)};
    }
    storeItem(L, kPositionOfNodes);
    heap.nodes = nodes;
    heap.capacity = capacity;
}

int pushByPriority_L(lua_State* L) {
    Heap& heap = checkCall<Heap>(L, 2);
    if (lua_isnil(L, 2)) return 0;
    const double priority = luaL_checknumber(L, 1);
    if (std::isnan(priority)) lua::raise(L, "Cannot use NaN as a priority.");
    while (heap.count == heap.capacity) grow(L, heap);
    storeItem(L, heap.freePosition() + 1);
    storeItem(L, heap.freePosition());
    heap.add(priority);
    return 0;
}

int popGreatest_L(lua_State* L) {
    Heap& heap = checkCall<Heap>(L, 0);
    if (heap.isEmpty()) return 0;
    const uint32_t position = heap.removeTop();
    takeItem(L, position);
    takeItem(L, position + 1);
    return 2;
}

int peekGreatest_L(lua_State* L) {
    const Heap& heap = checkCall<Heap>(L, 0);
    if (heap.isEmpty()) return 0;
    pushItem(L, heap.nodes[0].position);
    pushItem(L, heap.nodes[0].position + 1);
    return 2;
}

int makeStack_L(lua_State* L) {
    const int count = pushClosures<Sequence>(
        L, {lua::entry<pushBack_L>, lua::entry<popBack_L>, lua::entry<isEmpty_L<Sequence>>, lua::entry<peekBack_L>});
    lua_pushvalue(L, -1);  // in the place of a queue's second peek
    return count + 1;
}

int makeQueue_L(lua_State* L) {
    return pushClosures<Sequence>(L, {lua::entry<pushBack_L>, lua::entry<popFront_L>, lua::entry<isEmpty_L<Sequence>>,
                                      lua::entry<peekFront_L>, lua::entry<peekBack_L>});
}

int makePriorityQueue_L(lua_State* L) {
    return pushClosures<Heap>(L, {lua::entry<pushByPriority_L>, lua::entry<popGreatest_L>, lua::entry<isEmpty_L<Heap>>,
                                  lua::entry<peekGreatest_L>});
}

constexpr luaL_Reg kFunctions[] = {
    {"makeStack", lua::entry<makeStack_L>},
    {"makeQueue", lua::entry<makeQueue_L>},
    {"makePriorityQueue", lua::entry<makePriorityQueue_L>},
    {},
};

}  // namespace

int openQFQueueingImp_L(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf
