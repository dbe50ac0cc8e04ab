// The methods of a QFXmp object that work on its properties. Each finds the object at index 1 and its arguments after
// it, raises for an argument of the wrong type and throws `XMP_Error` for any other failure, having changed nothing.

#pragma once

#include <hx/kernel.h>

#include "xmp/core/meta.h"

namespace qf::imaging {

int get_L(xmp::XMPMeta& meta, lua_State* L);
int set_L(xmp::XMPMeta& meta, lua_State* L);
int getStruct_L(xmp::XMPMeta& meta, lua_State* L);
int setStruct_L(xmp::XMPMeta& meta, lua_State* L);
int getLocalizedText_L(xmp::XMPMeta& meta, lua_State* L);
int setLocalizedText_L(xmp::XMPMeta& meta, lua_State* L);
int getStringList_L(xmp::XMPMeta& meta, lua_State* L);
int setStringList_L(xmp::XMPMeta& meta, lua_State* L);
int composeArrayItemPath_L(xmp::XMPMeta& meta, lua_State* L);
int composeStructFieldPath_L(xmp::XMPMeta& meta, lua_State* L);
int countArrayItems_L(xmp::XMPMeta& meta, lua_State* L);
int appendArrayItem_L(xmp::XMPMeta& meta, lua_State* L);
int deleteArrayItem_L(xmp::XMPMeta& meta, lua_State* L);
int hasProperty_L(xmp::XMPMeta& meta, lua_State* L);
int serialize_L(xmp::XMPMeta& meta, lua_State* L);

}  // namespace qf::imaging
