#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "web/json/rapid.h"
#include "web/json/validator/number.h"

namespace qf::json {

/// A self-contained copy of one element of an "enum". Of an object's repeated names it keeps the last.
class QFJsonEnumValue {
public:
    explicit QFJsonEnumValue(const Value& value);

    bool matches(const Value& value) const;

private:
    using Array = std::vector<QFJsonEnumValue>;
    using Object = std::map<std::string, std::unique_ptr<QFJsonEnumValue>, std::less<>>;

    static bool matches(const Array& elements, const Value& value);
    static bool matches(const Object& members, const Value& value);

    std::variant<std::nullptr_t, bool, Number, std::string, Array, Object> content_;
};

}  // namespace qf::json
