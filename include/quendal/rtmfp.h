/* The QFRtmfp namespace: peer-to-peer messaging over RTMFP, through the Lua class QFRtmfpInstanceImp. */

#ifndef QUENDAL_RTMFP_H
#define QUENDAL_RTMFP_H

#include "quendal/export.h"

/** Offers the namespace's module to the universes prepared from now on. Safe to call again, on any thread. */
QF_API void QFRtmfp_initialize(void);

#endif
