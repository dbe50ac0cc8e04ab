/*
 * Exports one C function that only calls into the core library.
 */
#include "quendal/core.h"

QF_API uint32_t chunkless_usesTheLibrary(void) {
    return QFCore_isInitialized();
}
