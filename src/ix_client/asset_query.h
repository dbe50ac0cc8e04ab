#pragma once

#include "ix_client/asset_array.h"

namespace qf::ix {

/// Runs the statement object at `index` twice, to count its rows and to read them. The columns are GUID, aspect ratio,
/// thumbnail MD5, (unused), capture date, media kind and duration; with fewer, no row counts. Failures raise.
Ref<QFIxAssetInfoArray> queryAssets(lua_State* L, int index);

}  // namespace qf::ix
