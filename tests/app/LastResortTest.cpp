/*
 * Checks that an exception nobody caught is printed with control bytes made visible, both when it
 * leaves the wrapped main function and when it ends another thread.
 */
#include "app/LastResort.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

int Throws(int, char**) {
    throw std::runtime_error("no such \x1b[31mthing");
}

TEST(LastResort, AnEscapedErrorIsNamedAndEndsWithStatus70) {
    testing::internal::CaptureStderr();
    int status = dm::RunWithLastResort(Throws, 0, nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 70);
    EXPECT_EQ(err, "dunmarrow: an unexpected error stopped the game: no such \\x1b[31mthing\n");
    EXPECT_EQ(dm::RunWithLastResort([](int argc, char**) { return argc; }, 3, nullptr), 3);
}

// Errors thrown where no catch can reach (another thread) still get their message.
TEST(LastResortDeathTest, AnErrorOnAnotherThreadIsNamedBeforeTheAbort) {
    // The threadsafe style starts the test program afresh for the child, and the handler is
    // installed inside the death statement, so the parent process keeps its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            dm::InstallLastResort();
            std::thread([] { Throws(0, nullptr); }).join();
        },
        "dunmarrow: an unexpected error stopped the game: no such");
}

}  // namespace
