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

TEST(LocalTime, DaylightSavingIsTheHigherOffsetInJanuaryAndJuly) {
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

struct MomentCase {
    const char* zone;
    CivilTime utc;
    Season expected;
};

// The zone record's own flag holds, also where standard time itself changed around the moment (Coyhaique's clocks stay
// at -03:00 for good in March 2025), and in a summer above the daylight saving of the winter around it. It is turned
// round only where the rules make the lower offset the daylight one, as at both ends of Morocco's Ramadan, Namibia's
// winter, Prague's winter of 1946 and Ireland's; not at a change of standard time that flips the flag only on one side
// (Kyiv's MSK to CEST in 1941, Prague's CET before its winter, Windhoek before its first).
constexpr MomentCase kMoments[] = {
    {"Asia/Almaty", {2024, 1, 15, 12, 0, 0}, {21'600, false}},
    {"Europe/Volgograd", {2020, 1, 15, 12, 0, 0}, {14'400, false}},
    {"America/Nuuk", {2023, 12, 15, 12, 0, 0}, {-7'200, false}},
    {"America/Caracas", {2016, 7, 15, 12, 0, 0}, {-14'400, false}},
    {"Europe/Moscow", {2011, 7, 15, 12, 0, 0}, {14'400, false}},
    {"Europe/Moscow", {1991, 1, 15, 12, 0, 0}, {10'800, false}},
    {"America/Scoresbysund", {2024, 1, 15, 12, 0, 0}, {-3'600, false}},
    {"America/Grand_Turk", {2018, 1, 15, 12, 0, 0}, {-14'400, false}},
    {"America/Indiana/Vincennes", {2006, 1, 15, 12, 0, 0}, {-18'000, false}},
    {"America/Metlakatla", {2018, 12, 15, 12, 0, 0}, {-28'800, false}},
    {"America/Coyhaique", {2025, 1, 15, 12, 0, 0}, {-10'800, true}},
    {"Europe/London", {1945, 1, 15, 12, 0, 0}, {3'600, true}},
    {"Europe/London", {1945, 7, 1, 12, 0, 0}, {7'200, true}},
    {"Europe/London", {1945, 12, 15, 12, 0, 0}, {0, false}},
    {"Africa/Casablanca", {2024, 3, 20, 12, 0, 0}, {0, false}},
    {"Africa/Casablanca", {2024, 1, 15, 12, 0, 0}, {3'600, true}},
    {"Africa/Windhoek", {2010, 7, 15, 12, 0, 0}, {3'600, false}},
    {"Africa/Windhoek", {2010, 1, 15, 12, 0, 0}, {7'200, true}},
    {"Europe/Prague", {1947, 1, 15, 12, 0, 0}, {0, false}},
    {"Europe/Prague", {1946, 11, 15, 12, 0, 0}, {3'600, false}},
    {"Europe/Kyiv", {1941, 8, 15, 12, 0, 0}, {10'800, false}},
    {"Europe/Kyiv", {1941, 10, 15, 12, 0, 0}, {7'200, true}},
    {"Africa/Windhoek", {1993, 8, 15, 12, 0, 0}, {7'200, false}},
};

TEST(LocalTime, TheZoneRecordsFlagHoldsUnlessItsDaylightSavingIsNegative) {
    const char* const previous = std::getenv("TZ");
    for (const MomentCase& expected : kMoments) {
        setenv("TZ", expected.zone, 1);
        const auto zone = zoneAt(expected.utc.momentInUtc());
        ASSERT_TRUE(zone) << expected.zone;
        EXPECT_EQ(zone->offset, expected.expected.offset) << expected.zone << " in " << expected.utc.year;
        EXPECT_EQ(zone->daylightSaving, expected.expected.daylightSaving)
            << expected.zone << " in " << expected.utc.year;
    }
    previous ? setenv("TZ", previous, 1) : unsetenv("TZ");
}

}  // namespace
}  // namespace qf::platform
