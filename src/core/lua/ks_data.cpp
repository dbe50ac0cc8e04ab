#include "core/lua/ks_data.h"

#include <algorithm>

#include "base/digest.h"
#include "core/lua/binding/object.h"
#include "core/lua/memory_pressure.h"

namespace qf::lua {
namespace {

struct KSData {
    Ref<Data> data;
};
static_assert(sizeof(KSData) == sizeof(Data*), "other native code reads the payload as a plain pointer");

int toString_L(KSData& self, lua_State* L) {
    // Pushing may run a finalizer that closes the object.
    const Ref<Data> data = self.data;
    if (!data) raise(L, "KSData:tostring: KSData has already been closed.");
    return results(L, data->bytes());
}

int digest_L(KSData& self, lua_State* L) {
    if (!self.data) raise(L, "KSData:digest: KSData has already been closed");
    const auto algorithm = digestAlgorithmNamed(toString(L, 2).value_or(""));
    if (!algorithm) HxLua_throwProgramError(L, "Assertion failed: funcs");
    const DigestValue digest = Digest::of(*algorithm, self.data->bytes());
    return results(L, toHex(digest.bytes()), digest.bytes());
}

int close_L(KSData& self, lua_State* L) {
    willClose(L, 1);
    self.data.reset();
    return 0;
}

int isClosed_L(KSData& self, lua_State* L) {
    return results(L, !self.data);
}

int make_L(lua_State* L) {
    assertThat(L, lua_gettop(L) == 2, "numParams == 1");
    const auto text = toString(L, 2);
    Ref<Data> data = text ? copyByteArray(asBytes(*text)) : Ref(toData(L, 2));
    if (!data) raise(L, "KSData.make: invalid source type");
    addMemoryPressure(L, data->bytes().size());
    pushData(L, std::move(data));
    return 1;
}

constexpr Method kMethods[] = {
    {"__gc", reset<KSData>},    {"__tostring", method<toString_L>}, {"digest", method<digest_L>},
    {"close", method<close_L>}, {"isClosed", method<isClosed_L>},   {},
};

constexpr Class<KSData> KSData_imp(
    {.name = "KSData_imp", .constructor = constructor<make_L>, .copy = copy<KSData>, .methods = kMethods});

int pushIfAny(lua_State* L, Ref<Data> data) {
    if (!data) return 0;
    pushData(L, std::move(data));
    return 1;
}

}  // namespace

void pushData(lua_State* L, Ref<Data> data) {
    if (!data) return lua_pushnil(L);
    KSData_imp.push(L, std::move(data));
}

void pushData(lua_State* L, Bytes bytes) {
    if (!pushIfAny(L, copyByteArray(bytes))) {
        raise(L, "Could not allocate KSData of length " + std::to_string(static_cast<int32_t>(bytes.size())));
    }
}

Cargo dataCargo(Ref<Data> data) {
    if (!data) return Cargo::of(nullptr);
    return Cargo().object(&KSData_imp, KSData{std::move(data)});
}

Data* toData(lua_State* L, int index) {
    const KSData* object = KSData_imp.to(L, index);
    return object ? object->data.get() : nullptr;
}

std::optional<Bytes> toBytes(lua_State* L, int index) {
    const Data* data = toData(L, index);
    return data ? std::optional(data->bytes()) : std::nullopt;
}

}  // namespace qf::lua

using namespace qf;

QFMessaging_Data* KSDataImp_createByCopying(const void* bytes, size_t length) {
    return bytes || length == 0 ? copyByteArray(asBytes(bytes, length)).leak() : nullptr;
}

void KSData_pushReferenceToData(lua_State* L, const void* bytes, size_t length) {
    if (!bytes) lua::raise(L, "Can not create a data object from a NULL pointer");
    lua::pushData(L, asBytes(bytes, length));
}

void* KSData_pushMutableData(lua_State* L, size_t size) {
    void* buffer = nullptr;
    return lua::pushIfAny(L, KSDataImp_createMutable(size, &buffer)) ? buffer : nullptr;
}

int KSData_pushReferenceToMessagingData(lua_State* L, QFMessaging_Data* data) {
    return lua::pushIfAny(L, Ref(data));
}

int KSData_pushClone(lua_State* L, int index) {
    return lua::pushIfAny(L, Ref(lua::toData(L, index)));
}

int KSData_pushMemoryMappedContentsOfFileWithPathAtIndex(lua_State* L, int index) {
    const auto path = lua::toString(L, index);
    return path ? lua::pushIfAny(L, KSDataImp_createByMappingFile(*path)) : 0;
}

bool KSData_isData(lua_State* L, int index) {
    return lua::toData(L, index) != nullptr;
}

bool KSData_isData_extended(lua_State* L, int index, const void** bytes, size_t* length) {
    if (!bytes) HxThrowProgramError("Assertion failed: bytes");
    if (!length) HxThrowProgramError("Assertion failed: length");
    const auto found = lua::toBytes(L, index);
    if (!found) return false;
    *bytes = found->data();
    *length = found->size();
    return true;
}

size_t KSData_length(lua_State* L, int index) {
    return bytesOf(lua::toData(L, index)).size();
}

size_t KSData_copyTo(lua_State* L, int index, void* dest, size_t maxBytes) {
    const Bytes bytes = bytesOf(lua::toData(L, index));
    const size_t count = dest ? std::min(bytes.size(), maxBytes) : 0;
    std::copy_n(bytes.data(), count, static_cast<uint8_t*>(dest));
    return count;
}

void KSData_close(lua_State* L, int index) {
    if (lua::KSData* object = lua::KSData_imp.to(L, index)) object->data.reset();
}

QFMessaging_Data* KSData_toQFMData(lua_State* L, int index) {
    return lua::toData(L, index);
}

const HxDirectObjectClass* getKSData_imp_ClassDesc() {
    return &lua::KSData_imp;
}
