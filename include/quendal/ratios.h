/* Exact ratios, which Lua sees as arrays {numerator, denominator}. */

#ifndef QUENDAL_RATIOS_H
#define QUENDAL_RATIOS_H

#include "quendal/export.h"

typedef struct QFRatio {
    int64_t numerator;
    uint64_t denominator;
} QFRatio;

/**
 * Drops the terms' fractions and moves the denominator's sign to the numerator. Raises "Expected array", "Expected
 * array of numbers" or "Ratio out of range".
 */
QF_API QFRatio QFRatio_toRatio(struct lua_State* L, int index);

/** Pushes a new array and gives 1. */
QF_API int QFRatio_pushRatio(struct lua_State* L, const QFRatio* ratio);

/** The opener of the Lua module QFRatioImp. */
QF_API int QFRatioImp_createNamespace(struct lua_State* L);

#endif
