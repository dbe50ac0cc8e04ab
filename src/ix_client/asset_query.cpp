/*
 * Turns the rows of an SQLite statement into an array of assets. The statement is run once to
 * count the rows and once to convert them, so that the vector is allocated a single time. Fields
 * that can't be read don't reject a row; they stay at their defaults or without their flag.
 * Exceptions caught at the outer edge become Lua errors.
 */
#include "ix_client/asset_query.h"

#include <stdexcept>
#include <vector>

#include "sqlite/statement_class.h"

namespace qf::ix {
namespace {

using Row = QFIxAssetInfoArray::Row;
using sqlite::columnText;

// The order must match the columns of the statement. `kColumnCount` is 7, the least a row needs;
// further columns are ignored.
enum Column { kGuid, kAspectRatio, kThumbnailMD5, kUnused, kCaptureDate, kMediaKind, kDuration, kColumnCount };

constexpr int kFirstVideoKind = 2000;
constexpr int kLastVideoKind = 2999;

bool describesAssets(sqlite3_stmt* statement) {
    return sqlite3_column_count(statement) >= kColumnCount;
}

Row readRow(sqlite3_stmt* statement) {
    Row row;
    QFIxAssetInfo& asset = row.asset;
    // A GUID with dashes stays zero. Stored list hashes depend on that.
    const auto guid = columnText(statement, kGuid);
    if (guid && guid->size() == 2 * kIdBytes) readHexId(*guid, asset.guid);
    asset.aspectRatio = static_cast<float>(sqlite3_column_double(statement, kAspectRatio));

    const auto thumbnail = columnText(statement, kThumbnailMD5);
    // A failed read may leave some bytes behind, so only the flag tells whether the hash counts.
    if (thumbnail && readHexId(*thumbnail, asset.thumbnailMD5)) asset.flags |= QFIxAssetInfo_hasThumbnailMD5;
    if (const auto date = columnText(statement, kCaptureDate)) row.date = packDate(*date);

    const int kind = sqlite3_column_int(statement, kMediaKind);
    if (kind >= kFirstVideoKind && kind <= kLastVideoKind) asset.flags |= QFIxAssetInfo_isVideo;

    // The type is asked before the value is read, because `sqlite3_column_int` would turn NULL
    // into 0 and an unknown duration into a known one.
    const int durationType = sqlite3_column_type(statement, kDuration);
    if (durationType == SQLITE_INTEGER || durationType == SQLITE_FLOAT) {
        asset.duration = static_cast<uint16_t>(sqlite3_column_int(statement, kDuration));
        asset.flags |= QFIxAssetInfo_hasDuration;
    }
    return row;
}

std::vector<Row> readRows(lua_State* L, int index) {
    size_t count = 0;
    sqlite::forEachRow(L, index, [&](sqlite3_stmt* statement) { count += describesAssets(statement); });
    std::vector<Row> rows;
    rows.reserve(count);
    sqlite::forEachRow(L, index, [&](sqlite3_stmt* statement) {
        // The second run may yield more rows than the first counted; the bound keeps the vector
        // within what was reserved.
        if (describesAssets(statement) && rows.size() < count) rows.push_back(readRow(statement));
    });
    return rows;
}

}  // namespace

Ref<QFIxAssetInfoArray> queryAssets(lua_State* L, int index) {
    try {
        return QFIxAssetInfoArray::create(readRows(L, index));
    } catch (const std::bad_alloc&) {
        lua::raise(L, "Cannot allocate array");
    } catch (const std::runtime_error&) {
        lua::raise(L, "This platform does not support the required digest algorithm MD5.");
    }
}

}  // namespace qf::ix
