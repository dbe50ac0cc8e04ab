/* BLONDE, the binary encoding of Lua values. docs/blonde.md describes the format.
 *
 * A function that takes a Lua state reports every problem as a Lua error in that state. */

#ifndef QUENDAL_BLONDE_H
#define QUENDAL_BLONDE_H

#include "quendal/export.h"

struct HxTransitQueue;

/* Lua values */

typedef void (*blonde_WriteFunction)(void* writeContext, const void* bytes, size_t length);

/** Encodes the value at `index`, for which the format has no form of its own, by calling `write` exactly once; no call
 * refuses the value. It meets every such value twice, first in the sizing pass, and gives the same length both times.
 */
typedef void (*blonde_CustomEncoder)(struct lua_State* L, int index, void* userdata, int isSizingPass,
                                     blonde_WriteFunction write, void* writeContext);

/** Pushes exactly one value, not nil, for the bytes that a custom encoder wrote. */
typedef void (*blonde_CustomDecoder)(struct lua_State* L, void* userdata, const void* bytes, size_t length);

/** Gets the finished stream. To keep it, set `*buffer` to NULL and pass it to `blonde_free` later. */
typedef int (*blonde_OutputFunction)(void* context, void** buffer, size_t length);

/** In place of a stack index: the values from `first`, which is positive, to the top, as one tuple. */
#define BLONDE_TUPLE_FROM(first) (-20000 - (first))

/** Encodes the value at `index` and gives the result of `output`. `stableOutput` sorts table keys; `encoder` may be
 * NULL. */
QF_API int blonde_encodeWithOptions(struct lua_State* L, int index, int stableOutput, blonde_CustomEncoder encoder,
                                    void* userdata, blonde_OutputFunction output, void* outputContext);
/* These two push the stream as a string. */
QF_API void blonde_encode(struct lua_State* L, int index);
QF_API void blonde_encode_stable_output(struct lua_State* L, int index);

/* These push a stream's values and give their number. `decoder` may be NULL. */
QF_API int blonde_decodeDataWithOptions(struct lua_State* L, const void* bytes, size_t length,
                                        blonde_CustomDecoder decoder, void* userdata);
QF_API int blonde_decodeStringWithOptions(struct lua_State* L, int index, blonde_CustomDecoder decoder, void* userdata);
QF_API int blonde_decodeString(struct lua_State* L, int index);

/* Native values. Each encoder gives a stream for `blonde_free`, or NULL when there is no memory.
 *
 * The four that give no length make streams of 3 bytes for nil, a boolean or an integer from -100 to 100; 5 for any
 * other integer of 16 bits; 7 for any other integer of 32 bits; and 11 for any other double. A double whose value is
 * a whole number of 32 bits, other than negative zero, is written as that integer. */

QF_API void* blonde_encode_null(void);
QF_API void* blonde_encode_boolean(int value);
QF_API void* blonde_encode_int(int32_t value);
QF_API void* blonde_encode_double(double value);
QF_API void* blonde_encode_string(const char* text, size_t* length);
/** For a cargo of one value. NULL also when it holds a light userdata or a direct object. */
QF_API void* blonde_encode_transit_cargo(struct HxTransitQueue* cargo, size_t* length);

enum {
    blonde_CValueType_error = -1,
    blonde_CValueType_integer = 1,
    blonde_CValueType_double = 2,
    blonde_CValueType_string = 3,
    blonde_CValueType_boolean = 4,
    blonde_CValueType_nil = 5
};

typedef struct blonde_CValue {
    int32_t type;
    union {
        int32_t integer;
        double number;
        /** Of a string, and the message of an error. Free it before the record. */
        char* text;
        int32_t boolean;
    } value;
} blonde_CValue;

/** Reads a stream of one scalar; NULL when there is no memory. It knows no length, so the stream must be complete: not
 * for bytes from outside. */
QF_API blonde_CValue* blonde_decode_c(const void* bytes);

/** Frees a stream, a `blonde_CValue` or its text. */
QF_API void blonde_free(void* pointer);

#endif
