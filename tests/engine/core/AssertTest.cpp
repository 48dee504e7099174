/*
 * Checks that a failed ENGINE_CHECK logs an error and leaves the calling function, while a failed
 * ENGINE_ASSERT ends the process.
 */
#include <gtest/gtest.h>

#include "engine/core/Assert.h"

namespace {

// The macro's second argument is what the function returns for odd input.
int Halve(int value) {
    ENGINE_CHECK_V(value % 2 == 0, -1, "Halve: {} is odd", value);
    return value / 2;
}

void Store(int* into, int value) {
    ENGINE_CHECK(into != nullptr, "Store: no place for {}", value);
    *into = value;
}

}  // namespace

TEST(AssertTest, FailedCheckLogsAndReturns) {
    engine::LogCapture log;
    EXPECT_EQ(Halve(8), 4);
    EXPECT_EQ(Halve(7), -1);
    int place = 0;
    Store(&place, 3);
    // The check returns before the write, so null is never dereferenced.
    Store(nullptr, 5);
    EXPECT_EQ(place, 3);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
    EXPECT_TRUE(log.Contains("Halve: 7 is odd", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("Store: no place for 5", engine::LogLevel::Error));
}

TEST(AssertTest, AssertionAbortsWithConditionAndPlace) {
    int evaluated = 0;
    // The increment in the condition reveals whether it was evaluated.
    ENGINE_ASSERT(++evaluated > 0, "never fails");
    if (!ENGINE_ASSERTS_ENABLED) {
        EXPECT_EQ(evaluated, 0) << "compiled out: the condition is not evaluated";
        GTEST_SKIP();
    }
    EXPECT_EQ(evaluated, 1);
    // The death test runs the statement in a child process and matches its error output against
    // the pattern.
    EXPECT_DEATH(ENGINE_ASSERT(evaluated == 2, "count drifted"),
                 "Assertion failed: count drifted \\(evaluated == 2\\) at .*AssertTest.cpp:[0-9]+");
}
