#include "zeroconf/common/active_object.h"

#include <system_error>

namespace qf::zeroconf::common {

QFActiveObject::QFActiveObject(std::string_view name) : queue_(DispatchQueue::create(name, Lifetime::processWide)) {
    if (!queue_) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

}  // namespace qf::zeroconf::common
