// The zone's offset and daylight flag at given moments, in zones whose rules differ in kind.

#include "platform/local_time.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qf::platform {
namespace {

struct Season {
    int offset;
    bool daylightSaving;
};

struct ZoneCase {
    const char* zone;
    Season january;
    Season july;
};

// Ireland's zone rules call its winter hour the exception, and Lord Howe moves its clocks by half an hour.
constexpr ZoneCase kZones[] = {
    {"Europe/Dublin", {0, false}, {3'600, true}},
    {"Europe/London", {0, false}, {3'600, true}},
    {"America/New_York", {-18'000, false}, {-14'400, true}},
    {"Australia/Lord_Howe", {39'600, true}, {37'800, false}},
    {"Asia/Tokyo", {32'400, false}, {32'400, false}},
};

TEST(LocalTime, DaylightSavingIsTheHigherOfTheYearsOffsets) {
    const char* const previous = std::getenv("TZ");
    for (const ZoneCase& expected : kZones) {
        setenv("TZ", expected.zone, 1);
        for (const auto& [month, season] : {std::pair(1, expected.january), std::pair(7, expected.july)}) {
            const auto zone = zoneAt(CivilTime{2021, month, 15, 12, 0, 0}.momentInUtc());
            ASSERT_TRUE(zone) << expected.zone;
            EXPECT_EQ(zone->offset, season.offset) << expected.zone << " in month " << month;
            EXPECT_EQ(zone->daylightSaving, season.daylightSaving) << expected.zone << " in month " << month;
        }
    }
    previous ? setenv("TZ", previous, 1) : unsetenv("TZ");
}

}  // namespace
}  // namespace qf::platform
