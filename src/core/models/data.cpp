/*
 * Carries text or packed Lua values as model data, each kind with its own table of operations.
 * Values leave Lua through `dataOfValues` and come back through `pushValues`, which calls the
 * operation without knowing the kind. The address of the operations table also tells the kind,
 * which is how text is recognized. The exported makers release what they create, so their caller
 * owns it.
 */
#include "core/models/data.h"

#include <string>

#include "core/lua/binding/values.h"
#include "core/processor/transit_data.h"

namespace qf::models {
namespace {

struct TextData : QFModels_Data {
    static int unpack(QFModels_Data* data, lua_State* L) { return lua::results(L, static_cast<TextData*>(data)->text); }
    static constexpr QFModels_DataOperations kOperations = {deleteAs<TextData>, unpack};

    std::string text;
};

struct TransitValues : QFModels_Data {
    static int unpack(QFModels_Data* data, lua_State* L) {
        return unpackValues(L, static_cast<TransitValues*>(data)->values.get());
    }
    static constexpr QFModels_DataOperations kOperations = {deleteAs<TransitValues>, unpack};

    Ref<Data> values;
};

ModelData transitValues(Ref<Data> values) {
    return ModelData(values ? new TransitValues{{&TransitValues::kOperations}, std::move(values)} : nullptr);
}

// Null for no data and for data of another kind. The pointer is good only as long as the data
// lives.
const char* textOf(QFModels_Data* data) {
    return data && data->operations == &TextData::kOperations ? static_cast<TextData*>(data)->text.c_str() : nullptr;
}

}  // namespace

ModelData textData(const char* text) {
    return ModelData(text ? new TextData{{&TextData::kOperations}, text} : nullptr);
}

ModelData dataOfValues(lua_State* L, int firstIndex) {
    // With `firstIndex` 4 and three values on the stack, there is nothing to carry.
    if (lua_gettop(L) < firstIndex) return nullptr;
    Ref<Data> values = packValues(L, firstIndex);
    // When the packing gives no valid data, this text travels in place of the values, so the
    // receiver gets a string.
    if (!QFLuaTransitData_isValidTransitData(values.get())) return textData("< Data Could Not Be Encoded >");
    return transitValues(std::move(values));
}

int pushValues(lua_State* L, QFModels_Data* data) {
    if (!data) return 0;
    // Counts by the height of the stack, not by what the operation returns: from 2 to 5 gives 3.
    const int top = lua_gettop(L);
    data->operations->unpackToLuaState(data, L);
    return lua_gettop(L) - top;
}

}  // namespace qf::models

using namespace qf::models;

QFModels_ClientData* QFModels_createStringClientData(const char* text) {
    return textData(text).release();
}

QFModels_ServerData* QFModels_createStringServerData(const char* text) {
    return textData(text).release();
}

const char* QFModels_StringClientData_getText(QFModels_ClientData* data) {
    return textOf(data);
}

const char* QFModels_StringServerData_getText(QFModels_ServerData* data) {
    return textOf(data);
}

// Null transit data gives null.
QFModels_ServerData* createServerData(QFMessaging_Data* transitData) {
    return transitValues(qf::adoptRef(transitData)).release();
}

QFModels_ClientData* createClientData(QFMessaging_Data* transitData) {
    return createServerData(transitData);
}

int ServerData_unpackToLuaState(QFModels_ServerData* data, lua_State* L) {
    return pushValues(L, data);
}

int ClientData_unpackToLuaState(QFModels_ClientData* data, lua_State* L) {
    return pushValues(L, data);
}
