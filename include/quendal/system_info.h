/* The system version that the library reports. It is 6.3 wherever the library runs. */

#ifndef QUENDAL_SYSTEM_INFO_H
#define QUENDAL_SYSTEM_INFO_H

#include "quendal/export.h"

QF_API void QFPlatformInfoWin_getWindowsVersion(uint32_t* major, uint32_t* minor);

/** Whether that version is 6.1 or later. */
QF_API bool QFPlatformInfoWin_isWindows7OrLater(void);

#endif
