#include "core/processor/transit_data.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <variant>
#include <vector>

#include "core/lua/binding/values.h"
#include "core/lua/blonde.h"
#include "core/lua/ks_data.h"
#include "core/threading/selector.h"
#include "quendal/rc_object.h"

namespace qf {
namespace {

/// The blob of a KSData.
class SharedBlob {
public:
    explicit SharedBlob(Ref<Data> data) : data_(std::move(data)) {}

    void push(lua_State* L) const { lua::pushData(L, data_); }

private:
    Ref<Data> data_;
};

/// The object behind a proxy, with one retention.
class ProxiedObject {
public:
    explicit ProxiedObject(const QFLuaRCObjectDesc& desc) : desc_(desc) { qflrco_retainRCObjectForObjectDesc(&desc_); }
    ProxiedObject(const ProxiedObject& other) : ProxiedObject(other.desc_) {}
    ProxiedObject& operator=(const ProxiedObject&) = delete;
    ~ProxiedObject() { qflrco_releaseRCObjectForObjectDesc(&desc_); }

    void push(lua_State* L) const { qflrco_pushRCObjectProxyForObjectDesc(L, &desc_); }

private:
    const QFLuaRCObjectDesc desc_;
};

/// The host's packed copy of a direct object.
class PackedObject {
public:
    PackedObject(lua_State* L, int index, size_t size) {
        auto buffer = std::make_unique<std::byte[]>(size);
        HxDirectObject_packFromLua(L, index, buffer.get(), false);
        packed_.reset(buffer.release());
    }

    void push(lua_State* L) const { HxDirectObject_unpack(packed_.get(), L); }

private:
    struct Finalize {
        void operator()(std::byte* packed) const {
            HxDirectObject_finalizePacked(packed);
            delete[] packed;
        }
    };

    std::unique_ptr<std::byte, Finalize> packed_;
};

using NativeObject = std::variant<SharedBlob, ProxiedObject, PackedObject>;

/// The bytes of a transit data. In its stream, a custom value is a position in `objects`.
struct TransitRecord {
    blonde::Stream stream;
    size_t streamLength;
    std::vector<NativeObject> objects;
};

Selector* transitFormat() {
    static Selector* const format = selector("QFBlondeTransitData");
    return format;
}

class ObjectCollector final : public blonde::CustomValues {
public:
    int encode(lua_State* L, int index, blonde::Writer& out) override {
        const size_t position = objects.size();
        if (!collect(L, index)) return 0;
        out.custom(asBytes(&position, sizeof position));
        return 1;
    }

    std::vector<NativeObject> objects;

private:
    bool collect(lua_State* L, int index) {
        // A KSData could be packed too, but then a closed one would travel, and freeing it would cost a Lua state.
        if (HxDirectObject_fromLua(L, index, getKSData_imp_ClassDesc())) {
            Data* blob = lua::toData(L, index);
            if (!blob) return false;
            objects.emplace_back(std::in_place_type<SharedBlob>, Ref(blob));
        } else if (QFLuaRCObjectDesc desc; qflrco_isTransitableRCObject(L, index, &desc)) {
            objects.emplace_back(std::in_place_type<ProxiedObject>, desc);
        } else if (const size_t size = HxDirectObject_packFromLua(L, index, nullptr, false)) {
            objects.emplace_back(std::in_place_type<PackedObject>, L, index, size);
        } else {
            return false;
        }
        return true;
    }
};

void pushObject(lua_State* L, void* record, const void* bytes, size_t /*length*/) {
    size_t position = 0;
    std::memcpy(&position, bytes, sizeof position);
    std::visit([L](const auto& object) { object.push(L); }, static_cast<TransitRecord*>(record)->objects[position]);
}

int decodePlainStream_L(lua_State* L) {
    const Bytes stream = static_cast<const Data*>(lua_touserdata(L, 1))->bytes();
    return blonde_decodeDataWithOptions(L, stream.data(), stream.size(), nullptr, nullptr);
}

int unpackPlainStream(lua_State* L, const Data& data) {
    if (!lua_checkstack(L, 2)) return 0;
    const int top = lua_gettop(L);
    lua_pushcfunction(L, lua::entry<decodePlainStream_L>);
    lua::pushPointer(L, &data);
    if (lua_pcall(L, 1, LUA_MULTRET, 0) != 0) lua_settop(L, top);
    return lua_gettop(L) - top;
}

}  // namespace

Ref<Data> packValues(lua_State* L, int firstIndex) {
    const int first = std::max(lua::absoluteIndex(L, firstIndex), 1);
    ObjectCollector collector;
    blonde::Writer written = blonde::encode(L, BLONDE_TUPLE_FROM(first), blonde::KeyOrder::any, &collector);
    const size_t length = written.bytes().size();
    return makeObjectData<TransitRecord>(transitFormat(), written.take(), length, std::move(collector.objects));
}

int unpackValues(lua_State* L, Data* data) {
    if (!data) return 0;
    auto* record = objectOf<TransitRecord>(data);
    if (!record) return unpackPlainStream(L, *data);
    return blonde_decodeDataWithOptions(L, record->stream.get(), record->streamLength, pushObject, record);
}

}  // namespace qf

QFMessaging_Data* QFLuaTransitData_createFromLuaState(lua_State* L, int firstIndex) {
    return L ? qf::packValues(L, firstIndex).leak() : nullptr;
}

int QFLuaTransitData_unpackToLuaState(QFMessaging_Data* data, lua_State* L) {
    return L ? qf::unpackValues(L, data) : 0;
}

bool QFLuaTransitData_isValidTransitData(const QFMessaging_Data* data) {
    return data && data->format() == qf::transitFormat() && data->bytes().size() == sizeof(qf::TransitRecord);
}
