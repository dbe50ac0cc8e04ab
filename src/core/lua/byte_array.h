// The ways to make a data of format "KSDataByteArray". Each gives an empty `Ref` when it cannot. Any thread.

#pragma once

#include "core/threading/data.h"

namespace qf {

Ref<Data> copyByteArray(Bytes bytes);

/// Takes over `bytes`, which come from malloc.
Ref<Data> KSDataImp_createByTakingOwnership(void* bytes, size_t length);

/// The caller fills `*buffer` before anybody else sees the data.
Ref<Data> KSDataImp_createMutable(size_t size, void** buffer);

/// Maps a whole file, which the library then refuses to replace while the data lives. A folder gives an empty data.
Ref<Data> KSDataImp_createByMappingFile(std::string_view path);

}  // namespace qf
