#include "hx/transit.h"

#include <atomic>
#include <list>
#include <mutex>
#include <optional>
#include <utility>

#include "transit_value.h"

using hx::TransitValue;

struct HxTransitQueue {
    struct OpenTable {
        size_t expected;
        TransitValue::Table entries;
    };

    /// Adds to the innermost open table, and closes each table that this completes. Only a cargo's owner calls it.
    void build(TransitValue value) {
        while (!openTables.empty()) {
            OpenTable& table = openTables.back();
            table.entries.push_back(std::move(value));
            if (table.entries.size() < table.expected) return;
            value = {std::move(table.entries)};
            openTables.pop_back();
        }
        values.push_back(std::move(value));
    }

    void append(std::list<TransitValue>& more) {
        const std::lock_guard lock(mutex);
        values.splice(values.end(), more);
    }

    /// The oldest value, or an empty list.
    std::list<TransitValue> takeFirst() {
        std::list<TransitValue> first;
        const std::lock_guard lock(mutex);
        if (!values.empty()) first.splice(first.end(), values, values.begin());
        return first;
    }

    std::atomic<uint32_t> references{1};
    std::mutex mutex;
    std::list<TransitValue> values;
    std::vector<OpenTable> openTables;
};

namespace {

int releaseQueueObject(void* payload, lua_State*) {
    HxTransitQueue_release(std::exchange(*static_cast<HxTransitQueue**>(payload), nullptr));
    return 0;
}

const HxDirectObjectMethod kQueueMethods[] = {{"__gc", releaseQueueObject}, {}};
const HxDirectObjectClass kQueueClass = {
    .name = "HxTransitQueue", .payloadSize = sizeof(void*), .methods = kQueueMethods};

}  // namespace

HxTransitQueue* HxTransitQueue_createQueue(int) {
    return new HxTransitQueue;
}

HxTransitCargo* HxTransitQueue_newCargo() {
    return new HxTransitCargo;
}

void HxTransitQueue_release(HxTransitQueue* queue) {
    if (queue && --queue->references == 0) delete queue;
}

void HxTransitQueue_releaseSilent(HxTransitQueue* queue) {
    HxTransitQueue_release(queue);
}

void HxTransitQueue_pushQueue_L(lua_State* L, HxTransitQueue* queue) {
    *static_cast<HxTransitQueue**>(HxDirectObject_checkPushAllocToLua(L, &kQueueClass)) = queue;
    ++queue->references;
}

HxTransitQueue* HxTransitQueue_checkRetainFromLua(lua_State* L, int index) {
    HxTransitQueue* queue = *static_cast<HxTransitQueue**>(HxDirectObject_checkFromLua(L, index, &kQueueClass));
    if (queue) {
        ++queue->references;
    } else {
        luaL_error(L, "the transit queue has been collected");
    }
    return queue;
}

void HxTransitQueue_enqueueAndReleaseCargo(HxTransitQueue* queue, HxTransitCargo* cargo) {
    queue->append(cargo->values);
    HxTransitQueue_release(cargo);
}

void HxTransitQueue_enqueueToQueue(lua_State* L, int index, HxTransitQueue* queue) {
    std::list<TransitValue> value;
    value.push_back(TransitValue::read(L, index));
    queue->append(value);
}

int HxTransitQueue_dequeueToLuaState(lua_State* L, HxTransitQueue* queue, int, double) {
    std::list<TransitValue> first = queue->takeFirst();
    if (first.empty()) return 0;
    first.front().moveTo(L);
    return 1;
}

void HxTransitCargo_pushNil(HxTransitCargo* cargo) {
    cargo->build({});
}

void HxTransitCargo_pushBoolean(HxTransitCargo* cargo, int value) {
    cargo->build({value != 0});
}

void HxTransitCargo_pushNumber(HxTransitCargo* cargo, double value) {
    cargo->build({value});
}

void HxTransitCargo_pushLightUserData(HxTransitCargo* cargo, void* pointer) {
    cargo->build({pointer});
}

void HxTransitCargo_pushString(HxTransitCargo* cargo, const char* text) {
    cargo->build(text ? TransitValue{std::string(text)} : TransitValue{});
}

void HxTransitCargo_pushLString(HxTransitCargo* cargo, const char* bytes, size_t length) {
    cargo->build({std::string(std::string_view(bytes, length))});
}

void HxTransitCargo_pushDirectObject(HxTransitCargo* cargo, const HxDirectObjectClass* type, void* payload, int move) {
    cargo->build({hx::PackedObject(*type, payload, move != 0)});
}

void HxTransitCargo_pushCargo(HxTransitCargo* cargo, HxTransitCargo* nested) {
    cargo->build(nested->values.empty() ? TransitValue{} : std::move(nested->values.front()));
    HxTransitQueue_release(nested);
}

void HxTransitCargo_newTable(HxTransitCargo* cargo, int pairs) {
    if (pairs <= 0) return cargo->build({TransitValue::Table()});
    HxTransitQueue::OpenTable table{2 * static_cast<size_t>(pairs), {}};
    table.entries.reserve(table.expected);
    cargo->openTables.push_back(std::move(table));
}

void HxTransitCargo_iterateCargo(HxTransitCargo* cargo, HxTransitCargoVisitor visit, void* context) {
    for (const TransitValue& value : cargo->values) value.show(visit, context);
}
