#include "core/lua/byte_array.h"

#include <algorithm>
#include <cstdlib>

#include "base/path_text.h"
#include "core/threading/selector.h"
#include "platform/mapped_file.h"

namespace qf {
namespace {

Selector* byteArrayFormat() {
    static Selector* const format = selector("KSDataByteArray");
    return format;
}

class MappedData final : public Data {
public:
    explicit MappedData(platform::MappedFile file) : Data(file.bytes(), byteArrayFormat()), file_(std::move(file)) {}

private:
    platform::MappedFile file_;
};

}  // namespace

Ref<Data> copyByteArray(Bytes bytes) {
    return copyData(bytes, byteArrayFormat());
}

Ref<Data> KSDataImp_createByTakingOwnership(void* bytes, size_t length) {
    return adoptMallocedData(bytes, length, byteArrayFormat());
}

Ref<Data> KSDataImp_createMutable(size_t size, void** buffer) {
    *buffer = std::malloc(std::max<size_t>(size, 1));
    return KSDataImp_createByTakingOwnership(*buffer, size);
}

Ref<Data> KSDataImp_createByMappingFile(std::string_view path) {
    auto file = platform::MappedFile::open(path);
    if (!file) return KSPathUtils_pathKind(path) == KSPathKind::folder ? copyByteArray({}) : nullptr;
    if (file->bytes().empty()) return copyByteArray({});
    return makeRef<MappedData>(std::move(*file));
}

}  // namespace qf
