#pragma once

#include <typeinfo>
#include <utility>

#include "base/bytes.h"
#include "base/ref.h"
#include "quendal/messaging.h"

/// An immutable blob, safe to share between threads. Each way of owning the bytes is a derived class.
struct QFMessaging_Data : qf::RefCounted<QFMessaging_Data> {
public:
    virtual ~QFMessaging_Data();

    /// Never a null pointer, even when empty.
    qf::Bytes bytes() const { return bytes_; }
    /// Null for plain bytes.
    QFMessaging_Selector* format() const { return format_; }
    /// What the creator gave for its deallocator.
    virtual void* context() const { return nullptr; }

protected:
    QFMessaging_Data(qf::Bytes bytes, QFMessaging_Selector* format);

private:
    const qf::Bytes bytes_;
    QFMessaging_Selector* const format_;
};

namespace qf {

using Data = QFMessaging_Data;

/// A data with its own copy of `bytes`. Empty only when there is no memory for that.
Ref<Data> copyData(Bytes bytes, QFMessaging_Selector* format = nullptr);

/// A data that takes over `bytes`, which come from malloc. Empty for a null pointer.
Ref<Data> adoptMallocedData(void* bytes, size_t length, QFMessaging_Selector* format = nullptr);

/// No bytes for no data.
inline Bytes bytesOf(const Data* data) {
    return data ? data->bytes() : Bytes();
}

/// A data whose bytes are a `T`, which is destroyed on the thread of the last release.
template <class T>
class ObjectData final : public Data {
public:
    template <class... Arguments>
    explicit ObjectData(QFMessaging_Selector* format, Arguments&&... arguments)
        : Data(asBytes(&object, sizeof(T)), format), object{std::forward<Arguments>(arguments)...} {}

    T object;
};

/// A data that owns `T{arguments...}`, in one allocation.
template <class T, class... Arguments>
Ref<Data> makeObjectData(QFMessaging_Selector* format, Arguments&&... arguments) {
    return makeRef<ObjectData<T>>(format, std::forward<Arguments>(arguments)...);
}

/// The object of a data that `makeObjectData<T>` made; null for any other data, and for none.
template <class T>
T* objectOf(Data* data) {
    return data && typeid(*data) == typeid(ObjectData<T>) ? &static_cast<ObjectData<T>*>(data)->object : nullptr;
}

}  // namespace qf
