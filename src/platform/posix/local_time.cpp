#include "platform/local_time.h"

#include <chrono>
#include <ctime>
#include <mutex>

namespace qf::platform {
namespace {

constexpr int kFirstYear = 1601;
constexpr int kLastYear = 30827;
constexpr int kYearZeroOfTm = 1900;

/// The C library reloads its zone under a lock that ThreadSanitizer cannot see.
constinit std::mutex zoneMutex;

constexpr bool within(int value, int lowest, int highest) {
    return value >= lowest && value <= highest;
}

}  // namespace

bool CivilTime::isValid() const {
    return within(year, kFirstYear, kLastYear) && within(month, 1, 12) && within(day, 1, 31) &&
           (std::chrono::year(year) / month / day).ok() && within(hour, 0, 23) && within(minute, 0, 59) &&
           within(second, 0, 59);
}

std::optional<int> zoneOffsetAt(int64_t moment) {
    const time_t time = moment;
    tm fields{};
    const std::lock_guard lock(zoneMutex);
    tzset();
    if (!localtime_r(&time, &fields)) return std::nullopt;
    return static_cast<int>(fields.tm_gmtoff);
}

std::optional<int64_t> momentOfLocalTime(const CivilTime& local) {
    if (!local.isValid()) return std::nullopt;
    // -1 is a good result too; only a failure leaves the day of the week unset.
    tm fields{.tm_sec = local.second,
              .tm_min = local.minute,
              .tm_hour = local.hour,
              .tm_mday = local.day,
              .tm_mon = local.month - 1,
              .tm_year = local.year - kYearZeroOfTm,
              .tm_wday = -1,
              .tm_isdst = -1};
    const std::lock_guard lock(zoneMutex);
    const time_t moment = mktime(&fields);
    return fields.tm_wday >= 0 ? std::optional<int64_t>(moment) : std::nullopt;
}

}  // namespace qf::platform
