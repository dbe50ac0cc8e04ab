/*
 * KSData: bytes for Lua. An object holds one reference to an immutable QFMessaging_Data until it is closed or
 * collected. The object belongs to its universe's thread; the data may be shared with any other.
 *
 * Where a function takes an index, a closed KSData counts as no KSData.
 */

#ifndef QUENDAL_KS_DATA_H
#define QUENDAL_KS_DATA_H

#include "quendal/export.h"

struct HxDirectObjectClass;
struct QFMessaging_Data;

/** A new data of format "KSDataByteArray" with a copy of the bytes, or NULL when there is no memory for it. */
QF_API struct QFMessaging_Data* KSDataImp_createByCopying(const void* bytes, size_t length);

/** Pushes a KSData with a copy of the bytes. Raises for NULL, and when there is no memory for the copy. */
QF_API void KSData_pushReferenceToData(struct lua_State* L, const void* bytes, size_t length);

/** Pushes a KSData and gives its bytes, to be filled before Lua sees it. NULL: no memory, and nothing is pushed. */
QF_API void* KSData_pushMutableData(struct lua_State* L, size_t size);

/* These three push a KSData and give 1, or push nothing and give 0. */

/** Takes a reference of its own to `data`, which may have any format. */
QF_API int KSData_pushReferenceToMessagingData(struct lua_State* L, struct QFMessaging_Data* data);
/** A second object on the data of the KSData at `index`. */
QF_API int KSData_pushClone(struct lua_State* L, int index);
/** Maps the file that the string at `index` names. */
QF_API int KSData_pushMemoryMappedContentsOfFileWithPathAtIndex(struct lua_State* L, int index);

QF_API bool KSData_isData(struct lua_State* L, int index);

/** Also gives the bytes, which stay valid while the object is open. Neither pointer may be NULL. */
QF_API bool KSData_isData_extended(struct lua_State* L, int index, const void** bytes, size_t* length);

/** 0 for anything but a KSData. */
QF_API size_t KSData_length(struct lua_State* L, int index);

/** Copies at most `maxBytes` and says how many. */
QF_API size_t KSData_copyTo(struct lua_State* L, int index, void* dest, size_t maxBytes);

/** Closes a KSData without telling `QFCloseSupport`. */
QF_API void KSData_close(struct lua_State* L, int index);

/** The data of a KSData, without a new reference; NULL for any other value. */
QF_API struct QFMessaging_Data* KSData_toQFMData(struct lua_State* L, int index);

/** The class "KSData_imp". Its payload is one owning `QFMessaging_Data*`, NULL once closed. */
QF_API const struct HxDirectObjectClass* getKSData_imp_ClassDesc(void);

#endif
