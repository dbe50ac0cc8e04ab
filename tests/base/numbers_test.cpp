#include "base/numbers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qf {
namespace {

TEST(Numbers, TruncationStopsExactlyAtTheEndsOfTheRange) {
    EXPECT_EQ(truncateTo<int32_t>(-2147483648.9), INT32_MIN);
    EXPECT_EQ(truncateTo<int32_t>(2147483647.9), INT32_MAX);
    EXPECT_EQ(truncateTo<int64_t>(-0x1p63), INT64_MIN);
    EXPECT_EQ(truncateTo<uint32_t>(-0.9), 0u);
    EXPECT_FALSE(truncateTo<int32_t>(-2147483649.0));
    EXPECT_FALSE(truncateTo<int32_t>(2147483648.0));
    EXPECT_FALSE(truncateTo<int64_t>(0x1p63));
    EXPECT_FALSE(truncateTo<uint64_t>(0x1p64));
    EXPECT_FALSE(truncateTo<int>(NAN));
    EXPECT_FALSE(exactly<int>(2.5));
}

TEST(Numbers, SaturationTakesAnyDouble) {
    EXPECT_EQ(saturateTo<int64_t>(1e300), INT64_MAX);
    EXPECT_EQ(saturateTo<int16_t>(-INFINITY), INT16_MIN);
    EXPECT_EQ(saturateTo<int>(NAN), 0);
}

}  // namespace
}  // namespace qf
