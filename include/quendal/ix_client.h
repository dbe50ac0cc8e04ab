/* Asset-info arrays: compact descriptions of the photos and videos that a query found. */

#ifndef QUENDAL_IX_CLIENT_H
#define QUENDAL_IX_CLIENT_H

#include "quendal/export.h"

/** Registers the namespace "QFIxClient" and its Lua module, once. */
QF_API void QFIxClient_initialize(void);

enum {
    QFIxAssetInfo_hasThumbnailMD5 = 1 << 0,
    QFIxAssetInfo_hasDuration = 1 << 1,
    QFIxAssetInfo_isVideo = 1 << 2,
};

typedef struct QFIxAssetInfo {
    uint8_t guid[16];
    uint8_t thumbnailMD5[16];
    float aspectRatio;
    uint16_t duration;
    uint16_t padding;
    uint32_t flags;
} QFIxAssetInfo;

/** Made by `QFIxAssetInfoImp.encodeQuery` and never changed, so any thread that holds a reference may read it. */
typedef struct QFIxAssetInfoArray QFIxAssetInfoArray;

/** The array behind a proxy that is not closed, else NULL. Takes no reference. */
QF_API QFIxAssetInfoArray* QFIxAssetInfoArray_optFromLua(struct lua_State* L, int index);

/* All of these accept NULL, and then give 0, NULL or nothing. Indexes count from 0. */

QF_API QFIxAssetInfoArray* QFIxAssetInfoArray_retain(QFIxAssetInfoArray* array);
QF_API void QFIxAssetInfoArray_release(QFIxAssetInfoArray* array);

QF_API int32_t QFIxAssetInfoArray_count(const QFIxAssetInfoArray* array);

/** The 16 bytes of the MD5 over all GUIDs, in order. */
QF_API const uint8_t* QFIxAssetInfoArray_encodedHash(const QFIxAssetInfoArray* array);

/** NULL for an index outside the array. */
QF_API const QFIxAssetInfo* QFIxAssetInfoArray_objectAtIndex(const QFIxAssetInfoArray* array, int index);

/**
 * Writes the nearest of the array's (at most 100) sampled capture dates, as in "2016-03-14T09:26:00", and gives 1.
 * Gives 0 for an index outside the array.
 */
QF_API int QFIxAssetInfoArray_approxDateForAssetAtIndex(const QFIxAssetInfoArray* array, int index, char out[20]);

#endif
