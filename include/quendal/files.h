/* For native code that hands folder objects to Lua. */

#ifndef QUENDAL_FILES_H
#define QUENDAL_FILES_H

#include "quendal/export.h"

typedef enum QFFolderWinCollisionOption {
    QFFolderWin_GenerateUniqueName = 0,
    QFFolderWin_ReplaceExisting = 1,
    QFFolderWin_FailIfExists = 2,
    QFFolderWin_OpenIfExists = 3
} QFFolderWinCollisionOption;

/** The option that the string at `index` names, as in "ReplaceExisting". Any other value gives `fallback`. */
QF_API int QFFolderWin_optCollisionOption_L(struct lua_State* L, int index, int fallback);

/** Whether the value at `index` is an open proxy of the class "QFFolder". */
QF_API bool QFFolderWin_isNativeFolder_L(struct lua_State* L, int index);

#endif
