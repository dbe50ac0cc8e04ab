#pragma once

#include <gtest/gtest.h>

#include "rtmfp/util/object.h"

namespace qf::rtmfp::sim {

/// Fails a test that leaves an object behind.
class LeakCheck {
public:
    ~LeakCheck() { EXPECT_EQ(Object::liveCount(), before_); }

private:
    size_t before_ = Object::liveCount();
};

}  // namespace qf::rtmfp::sim
