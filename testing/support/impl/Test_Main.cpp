/*
 * Runs the GoogleTest program with core dumps limited to zero and a listener that resets the home
 * before each test, and offers a wrapper that runs a body in a child process and passes when the
 * child exits with success.
 */
#include <cstdlib>
#include <iostream>

#include <sys/resource.h>

#include "Test_Expect.h"
#include "Test_Home.h"

namespace {

class HomeKeeper_t : public testing::EmptyTestEventListener {
    void OnTestStart(testing::TestInfo const&) override { test::ResetHome(); }
};

// GoogleTest prints nothing in a child process, but the parent shows its standard error.
[[noreturn]] void ExitWithFailures() {
    testing::TestResult const& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int part = 0; part < result.total_part_count(); ++part) std::cerr << result.GetTestPartResult(part);
    std::exit(result.Failed() ? EXIT_FAILURE : EXIT_SUCCESS);
}

}  // namespace

void test::InFreshProcess(std::function<void()> const& body) {
    EXPECT_EXIT((body(), ExitWithFailures()), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

int main(int argc, char** argv) {
    rlimit const noCoreDumps{};
    setrlimit(RLIMIT_CORE, &noCoreDumps);
    test::Home();

    // The threadsafe style starts the program anew for each death test, so main runs again in the
    // child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<HomeKeeper_t>().release());
    return RUN_ALL_TESTS();
}
