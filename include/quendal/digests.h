/* The table of message digests. It is constant; a context belongs to one thread at a time. */

#ifndef QUENDAL_DIGESTS_H
#define QUENDAL_DIGESTS_H

#include "quendal/export.h"

struct evp_md_st;

/**
 * One algorithm. A running digest lives in a block of `ctxSize` bytes that the caller provides. Once `init` has
 * succeeded, `cleanup` must run before the block goes; running it twice is harmless.
 *
 * For "HMAC" the block must start with a `struct lua_State*` when `init` is called. That state's arguments 1 and 2 are
 * the name of the underlying algorithm and the key.
 */
typedef struct QFDigestFuncInfo {
    const char* name;
    /** 0 in the row that ends the table. */
    size_t ctxSize;
    /** This and the next two give nonzero for success. */
    int (*init)(void* ctx);
    int (*update)(void* ctx, const void* data, size_t length);
    /** Writes the digest, and starts a fresh message. */
    int (*final)(unsigned char* out, void* ctx);
    /** Discards the message so far. May be NULL. */
    void (*reset)(void* ctx);
    void (*cleanup)(void* ctx);
    /** The length of the digest, where `digestLength` is 0; else NULL. */
    int (*sizeFn)(void* ctx);
    /** libcrypto's description of the algorithm; NULL for "HMAC". */
    const struct evp_md_st* (*mdGetter)(void);
    size_t digestLength;
} QFDigestFuncInfo;

/** Finds the row "MD5", "SHA1", "SHA256", "SHA384", "SHA512" or "HMAC". Any other name gives NULL. */
QF_API void QFDigest_getDigestFuncInfo(const char* name, const QFDigestFuncInfo** out);

#endif
