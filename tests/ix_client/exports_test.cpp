#include <gtest/gtest.h>
#include <hx/universe.h>

#include "base/bytes.h"
#include "quendal/core.h"
#include "quendal/ix_client.h"
#include "quendal/sqlite.h"

namespace qf {
namespace {

constexpr const char* kMakeArray = R"(
    local db = require("QFSQLiteDatabaseImp").makeDatabase(":memory:")
    local result = require("QFIxAssetInfoImp").encodeQuery(db:prepare [[
        VALUES ('000102030405060708090a0b0c0d0e0f', 1.5, NULL, NULL, '2016-03-14T09:27', 2000, 7)]])
    db:close()
    return result.listHash, result.photos
)";

TEST(AssetArrayExports, ReadAnArrayThatOutlivesItsUniverse) {
    QFCore_initialize(nullptr);
    QFSQLite_initialize(nullptr);
    QFIxClient_initialize();
    lua_State* L = QFCore_createMainUniverse(nullptr);
    ASSERT_EQ(luaL_dostring(L, kMakeArray), 0) << lua_tostring(L, -1);
    const std::string listHash = lua_tostring(L, -2);
    EXPECT_EQ(QFIxAssetInfoArray_optFromLua(L, -2), nullptr);
    QFIxAssetInfoArray* array = QFIxAssetInfoArray_retain(QFIxAssetInfoArray_optFromLua(L, -1));
    ASSERT_NE(array, nullptr);
    HxLuaUniverse_close(HxLuaState_getUniverse(L));

    EXPECT_EQ(QFIxAssetInfoArray_count(array), 1);
    EXPECT_EQ(toHex(asBytes(QFIxAssetInfoArray_encodedHash(array), 16)), listHash);
    const QFIxAssetInfo* asset = QFIxAssetInfoArray_objectAtIndex(array, 0);
    EXPECT_EQ(toHex(asBytes(asset, sizeof *asset)), "000102030405060708090a0b0c0d0e0f" + std::string(32, '0') +
                                                        "0000c03f"
                                                        "07000000"
                                                        "06000000");
    char date[20];
    EXPECT_EQ(QFIxAssetInfoArray_approxDateForAssetAtIndex(array, 0, date), 1);
    EXPECT_STREQ(date, "2016-03-14T09:26:00");
    for (const int outside : {-1, 1}) {
        EXPECT_EQ(QFIxAssetInfoArray_objectAtIndex(array, outside), nullptr);
        EXPECT_EQ(QFIxAssetInfoArray_approxDateForAssetAtIndex(array, outside, date), 0);
    }
    QFIxAssetInfoArray_release(array);
}

}  // namespace
}  // namespace qf
