#pragma once

#include <string>
#include <string_view>

#include "quendal/messaging.h"

/// An interned text: equal texts have one selector, which lives as long as the process.
struct QFMessaging_Selector {
    const std::string text;
};

namespace qf {

using Selector = QFMessaging_Selector;

/// The selector of `text` up to its first NUL. Any thread; it takes a lock, so keep a constant one in a static.
Selector* selector(std::string_view text);

}  // namespace qf
