#pragma once

#include <atomic>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace qf {

/// An atomic reference count for `T`, which derives from it. A new object has one reference: its creator's.
template <class T>
class RefCounted {
public:
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    void retain() const { count_.fetch_add(1, std::memory_order_relaxed); }
    void release() const {
        if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete static_cast<const T*>(this);
    }

protected:
    RefCounted() = default;
    ~RefCounted() = default;

private:
    mutable std::atomic<uint32_t> count_{1};
};

/// How a `Ref` takes and drops its reference. An object with several kinds of reference has one such type for each.
struct PlainReference {
    static void retain(auto* object) { object->retain(); }
    static void release(auto* object) { object->release(); }
};

/// Holds one reference to an object, or none. All-zero bytes are an empty `Ref`.
template <class T, class Kind = PlainReference>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    /// Takes a reference of its own.
    explicit Ref(T* object) : object_(object) {
        if (object_) Kind::retain(object_);
    }
    Ref(const Ref& other) : Ref(other.object_) {}
    Ref(Ref&& other) noexcept : object_(other.leak()) {}
    template <class Derived>
    Ref(Ref<Derived, Kind> other) requires std::convertible_to<Derived*, T*> : object_(other.leak()) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Ref() { reset(); }

    /// Takes over a reference that the caller owns.
    static Ref adopt(T* object) {
        Ref ref;
        ref.object_ = object;
        return ref;
    }

    /// Gives the reference to the caller.
    [[nodiscard]] T* leak() { return std::exchange(object_, nullptr); }

    /// Empties the `Ref` before it releases, so a destructor that looks back finds it empty.
    void reset() {
        if (T* object = leak()) Kind::release(object);
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    bool operator==(const Ref&) const = default;
    bool operator==(const T* object) const { return object_ == object; }
    std::strong_ordering operator<=>(const Ref& other) const {
        return std::compare_three_way()(object_, other.object_);
    }

private:
    T* object_ = nullptr;
};

template <class T, class... Arguments>
Ref<T> makeRef(Arguments&&... arguments) {
    return Ref<T>::adopt(new T(std::forward<Arguments>(arguments)...));
}

template <class T>
Ref<T> adoptRef(T* object) {
    return Ref<T>::adopt(object);
}

}  // namespace qf
