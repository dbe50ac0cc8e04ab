/* The QFImaging namespace: Lua modules for XMP metadata, JPEG headers and thumbnail sizes. */

#ifndef QUENDAL_IMAGING_H
#define QUENDAL_IMAGING_H

#include "quendal/export.h"

/** Starts the XMP engine and offers the namespace's modules to the universes prepared from now on. Safe to call again,
 * on any thread. Returns nonzero. */
QF_API int QFImaging_initialize(void);

#endif
