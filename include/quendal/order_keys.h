/* Order keys: short texts that keep a list in order without renumbering. Safe on any thread.
 *
 * A key is read as digits from left to right, with zeros past its end, so "5" and "50" are the same key. Keys also
 * compare correctly as plain bytes when the alphabet ascends. */

#ifndef QUENDAL_ORDER_KEYS_H
#define QUENDAL_ORDER_KEYS_H

#include "quendal/export.h"

typedef struct QFSortOrderStringsEncoding {
    /** The number of digits less one. */
    uint64_t maxDigit;
    /** A value above `maxDigit` marks a byte that is no digit. */
    uint8_t charToDigit[256];
    char alphabet[256];
} QFSortOrderStringsEncoding;

/** Where a new key goes in the room between its bounds. Any other value means the middle. */
typedef int QFSortOrderStringsMode;
enum { QFSortOrderStringsMode_low, QFSortOrderStringsMode_mid, QFSortOrderStringsMode_high };

typedef enum QFSortOrderStringsResult {
    QFSortOrderStringsResult_success,
    QFSortOrderStringsResult_match,
    QFSortOrderStringsResult_outOfOrder,
    QFSortOrderStringsResult_tooLong,
    QFSortOrderStringsResult_invalidCharacter,
    QFSortOrderStringsResult_invalidArguments
} QFSortOrderStringsResult;

/**
 * An encoding of 2 to 255 digits, which the caller ends with `free`. The two tables must agree, except that NUL must,
 * and other bytes may, also stand for digit 0. Otherwise the reason goes to standard error and the result is NULL.
 */
QF_API QFSortOrderStringsEncoding* QFSortOrderStrings_makeEncoding(size_t count, const uint8_t charToDigit[256],
                                                                   const char* alphabet);

/* Each makes a key strictly beyond its bounds. `out` is written only on success, and `outSize` counts the NUL. */

QF_API QFSortOrderStringsResult QFSortOrderStrings_insertBetween(const char* left, const char* right, char* out,
                                                                 size_t outSize,
                                                                 const QFSortOrderStringsEncoding* encoding,
                                                                 QFSortOrderStringsMode mode);
QF_API QFSortOrderStringsResult QFSortOrderStrings_insertAfter(const char* left, char* out, size_t outSize,
                                                               const QFSortOrderStringsEncoding* encoding,
                                                               QFSortOrderStringsMode mode);
/** In the high mode, a buffer that is too small is reported as a match. */
QF_API QFSortOrderStringsResult QFSortOrderStrings_insertBefore(const char* right, char* out, size_t outSize,
                                                                const QFSortOrderStringsEncoding* encoding,
                                                                QFSortOrderStringsMode mode);

#endif
