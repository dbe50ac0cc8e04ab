// The namespace "QFIxClient" and its Lua module `QFIxAssetInfoImp`.

#include <algorithm>

#include "core/lua/binding/object.h"
#include "core/lua/namespace.h"
#include "core/lua/rc_object.h"
#include "ix_client/asset_query.h"

namespace qf::ix {
namespace {

// Also serves as `__tostring`, so turning an asset into text gives the same digits as its `id`.
int id(QFIxAssetInfo& self, lua_State* L) {
    return lua::results(L, toHex(self.guid));
}

int aspectRatio(QFIxAssetInfo& self, lua_State* L) {
    return lua::results(L, self.aspectRatio);
}

// The flag decides, not the bytes: without it the result is nil, so a hash that happens to be all
// zeros still differs from none.
int thumbnailMD5(QFIxAssetInfo& self, lua_State* L) {
    if (!(self.flags & QFIxAssetInfo_hasThumbnailMD5)) return lua::results(L, nullptr);
    return lua::results(L, toHex(self.thumbnailMD5));
}

int isVideo(QFIxAssetInfo& self, lua_State* L) {
    return lua::results(L, (self.flags & QFIxAssetInfo_isVideo) != 0);
}

// A duration of 0 with its flag set is returned as 0; nil means that none was given.
int duration(QFIxAssetInfo& self, lua_State* L) {
    if (!(self.flags & QFIxAssetInfo_hasDuration)) return lua::results(L, nullptr);
    return lua::results(L, self.duration);
}

// Lua counts from 1 and the array from 0, so position 1 reads object 0. A missing index becomes 0
// through `lua_tonumber` and raises like one past the end. Testing `position > 0` first also keeps
// the subtraction from overflowing at the lowest int.
QFIxAssetInfo assetOfArray(lua_State* L, const QFIxAssetInfoArray& array, int indexArgument) {
    const int position = saturateTo<int>(lua_tonumber(L, indexArgument));
    const auto* asset = position > 0 ? QFIxAssetInfoArray_objectAtIndex(&array, position - 1) : nullptr;
    if (!asset) lua::raise(L, "Array out of range: " + std::to_string(position));
    return *asset;
}

/// Reads (guid, aspectRatio [, thumbnailMD5 [, isVideo [, duration]]]).
QFIxAssetInfo assetOfFields(lua_State* L) {
    const char* guid = HxLua_checkString(L, 1);
    const char* thumbnail = HxLua_optString(L, 3, nullptr);
    QFIxAssetInfo asset{.aspectRatio = static_cast<float>(lua_tonumber(L, 2))};
    if (!readHexId(guid, asset.guid)) lua::raise(L, "Invalid GUID");
    if (thumbnail) {
        // A malformed thumbnail raises here, whereas `readRow` in the query merely leaves the flag
        // off.
        if (!readHexId(thumbnail, asset.thumbnailMD5)) lua::raise(L, "Invalid thumbnail Md5");
        asset.flags |= QFIxAssetInfo_hasThumbnailMD5;
    }
    if (lua_toboolean(L, 4)) asset.flags |= QFIxAssetInfo_isVideo;
    // `lua_isnumber` also accepts text that reads as a number, so "12" counts as a duration;
    // anything else leaves the flag unset.
    if (lua_isnumber(L, 5)) {
        asset.duration = static_cast<uint16_t>(saturateTo<int64_t>(lua_tonumber(L, 5)));
        asset.flags |= QFIxAssetInfo_hasDuration;
    }
    return asset;
}

// Declared ahead because the two depend on each other: the class needs its constructor, which
// calls this function, and this function needs the class to push an asset.
int pushAsset_L(lua_State* L);

int makeAssetInfo_L(lua_State* L) {
    // Drops the argument in front, so that a GUID at index 2 moves to 1 and its aspect ratio from
    // 3 to 2, where `pushAsset_L` looks for them.
    lua_remove(L, 1);
    return pushAsset_L(L);
}

const lua::Method kAssetMethods[] = {{"__tostring", lua::method<id>}, {}};
const lua::Method kAssetProperties[] = {
    {"id", lua::method<id>},
    {"aspectRatio", lua::method<aspectRatio>},
    {"thumbnailMD5", lua::method<thumbnailMD5>},
    {"isVideo", lua::method<isVideo>},
    {"duration", lua::method<duration>},
    {},
};
// Copying goes through `HxDirectObject_memcpy`, so `QFIxAssetInfo` has to stay a type that can be
// copied as plain bytes.
const lua::Class<QFIxAssetInfo> kAssetClass({
    .name = "QFIxAssetInfo_imp",
    .constructor = lua::constructor<makeAssetInfo_L>,
    .copy = HxDirectObject_memcpy,
    .methods = kAssetMethods,
    .properties = kAssetProperties,
});

/// Takes an array and an index, or the fields.
int pushAsset_L(lua_State* L) {
    // Null selects the field form, so a first argument that is no array is then read as a GUID.
    const QFIxAssetInfoArray* array = QFIxAssetInfoArray_optFromLua(L, 1);
    kAssetClass.push(L, array ? assetOfArray(L, *array, 2) : assetOfFields(L));
    return 1;
}

int approxDateForAssetAtIndex_L(lua_State* L) {
    // Clamping comes before the subtraction, so that the lowest int can't overflow: 1 becomes 0,
    // while 0 and all negative numbers become -1.
    const int index = std::max(saturateTo<int>(HxLua_checkNumber(L, 2)), 0) - 1;
    char text[kDateTextBytes];
    const bool found = QFIxAssetInfoArray_approxDateForAssetAtIndex(QFIxAssetInfoArray_optFromLua(L, 1), index, text);
    return lua::results(L, found ? text : nullptr);
}

const luaL_Reg kArrayMethods[] = {
    {"getAsset", lua::entry<pushAsset_L>},
    {"approxDateForAssetAtIndex", lua::entry<approxDateForAssetAtIndex_L>},
    {},
};
// The address of this object identifies the class: `encodeQuery_L` pushes proxies with it and
// `QFIxAssetInfoArray_optFromLua` asks for the same one.
const QFLuaRCObjectClass kArrayClass = {"QFIxAssetInfoArray", lua::retention<QFIxAssetInfoArray>, kArrayMethods};

int makeArray_L(lua_State* L) {
    // Only reserves room: the table is still empty, and a negative size counts as 0.
    lua_createtable(L, std::max(lua::checkInteger<int>(L, 1), 0), 0);
    return 1;
}

int encodeQuery_L(lua_State* L) {
    const Ref<QFIxAssetInfoArray> array = queryAssets(L, 1);
    lua_newtable(L);
    lua::setField(L, "listHash", toHex(array->listHash()));
    lua::setField(L, "count", array->assets().size());
    qflrco_pushRCObjectProxy(L, &kArrayClass, array.get(), reinterpret_cast<void*>(array->blockBytes()));
    lua_setfield(L, -2, "photos");
    return 1;
}

const luaL_Reg kFunctions[] = {
    {"makeArray", lua::entry<makeArray_L>},
    {"encodeQuery", lua::entry<encodeQuery_L>},
    {},
};

int luaopen_QFIxAssetInfoImp(lua_State* L) {
    lua::pushModule(L, kFunctions);
    kAssetClass.pushConstructor(L);
    lua_setfield(L, -2, "makeAssetInfo");
    return 1;
}

const luaL_Reg kModules[] = {{"QFIxAssetInfoImp", luaopen_QFIxAssetInfoImp}, {}};

}  // namespace
}  // namespace qf::ix

void QFIxClient_initialize() {
    // Constructed on the first call only; later calls find it registered.
    static const qf::lua::Namespace registered("QFIxClient", qf::ix::kModules);
}

QFIxAssetInfoArray* QFIxAssetInfoArray_optFromLua(lua_State* L, int index) {
    return static_cast<QFIxAssetInfoArray*>(qflrco_toTempRCObject(L, index, &qf::ix::kArrayClass));
}
