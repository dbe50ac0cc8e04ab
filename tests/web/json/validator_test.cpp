// The operations of the validator that Lua does not reach; validator_test.lua has its rules.

#include "web/json/validator/validator.h"

#include <gtest/gtest.h>

namespace qf::json {
namespace {

TEST(JsonValidator, CopesWithMissingArguments) {
    const auto document = parseDocument("[1]");
    const auto empty = compileSchema(nullptr);
    EXPECT_TRUE(isValid(validate(empty.get(), document.get())));
    EXPECT_FALSE(validate(nullptr, document.get()));
    EXPECT_FALSE(validate(empty.get(), nullptr));
    EXPECT_FALSE(isValid(std::nullopt));
}

}  // namespace
}  // namespace qf::json
