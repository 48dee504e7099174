/*
 * Checks that a capture records formatted lines with their levels for as long as it lives, and
 * that nested captures each receive a line.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Log, CaptureSeesFormattedLinesWithTheirLevel) {
    LogCapture capture;
    Log::Debug("Actor Add Failed {0} -- {1}", 7, "dup");
    Log::Error("plain");
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_TRUE(capture.Contains("Actor Add Failed 7 -- dup", LogLevel::Debug));
    // The text was logged, but as an error, so the level filter excludes it.
    EXPECT_FALSE(capture.Contains("plain", LogLevel::Warning));
    EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
}

TEST(Log, NestedCapturesBothReceiveAndStopAtTheirEnd) {
    LogCapture outer;
    {
        LogCapture inner;
        Log::Warning("both");
        EXPECT_TRUE(inner.Contains("both"));
    }
    Log::Warning("outer only");
    // The inner capture did not take "both" away from the outer one.
    EXPECT_EQ(outer.Count(LogLevel::Warning), 2u);
}

}  // namespace
}  // namespace engine
