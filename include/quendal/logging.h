/* Log files in the user's documents folder. */

#ifndef QUENDAL_LOGGING_H
#define QUENDAL_LOGGING_H

#include "quendal/export.h"

/** Appends the local time, `line` and CR LF to the file `name`.log, in one piece. With `write` 0 it only fixes where
 * that log will go. Failures are not reported. Safe on any thread. */
QF_API void QFFileLogger_writeLineWithOverride(const char* name, const char* line, int write);

#endif
