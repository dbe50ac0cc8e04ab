// The main function of every native test program. Given the name of a source file, it runs the tests of that file.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string filterForFile(const std::string& file) {
    std::string filter;
    const testing::UnitTest& program = *testing::UnitTest::GetInstance();
    for (int s = 0; s < program.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *program.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& test = *suite.GetTestInfo(t);
            if (std::string_view(test.file()).ends_with("/" + file)) {
                filter += std::string(suite.name()) + "." + test.name() + ":";
            }
        }
    }
    return filter;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc > 1) {
        const std::string filter = filterForFile(argv[1]);
        if (filter.empty()) {
            std::fprintf(stderr, "no tests in %s\n", argv[1]);
            return 1;
        }
        GTEST_FLAG_SET(filter, filter);
    }
    return RUN_ALL_TESTS();
}
