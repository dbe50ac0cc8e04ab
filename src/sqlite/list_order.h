#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qf::sqlite {

/// The order of "custom_string_order": listed values as they are listed, ASCII case aside, then all others naturally.
class ListOrder {
public:
    explicit ListOrder(std::vector<std::string> values);

    int compare(std::string_view a, std::string_view b) const noexcept;

private:
    struct Entry {
        std::string value;
        size_t rank;
    };

    /// The size of the list for a value that is not in it.
    size_t rankOf(std::string_view value) const;

    std::vector<Entry> entries_;  ///< sorted for searching
};

}  // namespace qf::sqlite
