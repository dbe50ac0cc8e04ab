#pragma once

#include <any>
#include <string>
#include <typeinfo>
#include <unordered_map>

namespace qf::vexor {

/// A value that travels between the layers: nothing, a `bool`, `long long`, `double`, `std::string` or `AnyMap`.
using any = std::any;
using AnyMap = std::unordered_map<std::string, any>;

class bad_any_cast : public std::bad_cast {
public:
    bad_any_cast(const std::type_info& storedType, const std::type_info& requestedType)
        : stored(storedType), requested(requestedType) {}

    const char* what() const noexcept override { return "vexor::bad_any_cast"; }

    const std::type_info& stored;
    const std::type_info& requested;
};

template <class T>
const T& any_cast(const any& value) {
    if (const T* stored = std::any_cast<T>(&value)) return *stored;
    throw bad_any_cast(value.type(), typeid(T));
}

}  // namespace qf::vexor
