/*
 * Checks a calendar type that stores one tick count, by building dates from parts and reading them
 * back as ticks, seconds, parts and weekdays. The current time can be overridden for the whole
 * process, so the test that does so also restores it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/DateTime.h"

namespace engine {
namespace {

// A tick is 100 ns, so a second is 10,000,000 ticks.
TEST(DateTime, TicksCountFromYearOne) {
    EXPECT_EQ(DateTime(1, 1, 1).Ticks(), 0);
    EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), 621'355'968'000'000'000);
    EXPECT_EQ(DateTime(2000, 1, 1).Ticks(), 630'822'816'000'000'000);
    EXPECT_DOUBLE_EQ(DateTime(2000, 1, 1, 0, 0, 1).TotalSeconds(), 63'082'281'601.0);
    DateTime end(9999, 12, 31, 23, 59, 59, 999);
    EXPECT_EQ(end.Year(), 9999);
    // A day past the end does not wrap: the count is held at the last tick of year 9999.
    EXPECT_EQ(DateTime(end.Ticks() + DateTime::TicksPerDay), DateTime(3'155'378'975'999'999'999));
}

// The dates sit where day arithmetic tends to slip: a leap day, the day after one, the end of a
// century year that is not a leap year, and the very first day.
TEST(DateTime, PartsRoundTripThroughTicks) {
    const int dates[][7] = {{2024, 2, 29, 23, 59, 59, 999},
                            {2000, 3, 1, 0, 0, 0, 0},
                            {1900, 12, 31, 12, 30, 0, 5},
                            {1, 1, 1, 0, 0, 0, 0},
                            {2023, 1, 1, 1, 2, 3, 4}};
    for (const auto& d : dates) {
        DateTime t(d[0], d[1], d[2], d[3], d[4], d[5], d[6]);
        EXPECT_EQ(t.Year(), d[0]);
        EXPECT_EQ(t.Month(), d[1]);
        EXPECT_EQ(t.Day(), d[2]);
        EXPECT_EQ(t.Hour(), d[3]);
        EXPECT_EQ(t.Minute(), d[4]);
        EXPECT_EQ(t.Second(), d[5]);
        EXPECT_EQ(t.Millisecond(), d[6]);
    }
    EXPECT_EQ(DateTime(2024, 2, 5).DayOfWeek(), 1);  // a Monday
    EXPECT_EQ(DateTime(1, 1, 1).DayOfWeek(), 1);
    EXPECT_EQ(DateTime(2024, 2, 4).DayOfWeek(), 0);
}

TEST(DateTime, CalendarRules) {
    EXPECT_TRUE(DateTime::IsValid(2000, 2, 29, 0, 0, 0));
    // Century years are leap years only when divisible by 400, so 2000 has a 29 February and 1900
    // does not.
    EXPECT_FALSE(DateTime::IsValid(1900, 2, 29, 0, 0, 0));
    EXPECT_FALSE(DateTime::IsValid(2023, 4, 31, 0, 0, 0));
    EXPECT_FALSE(DateTime::IsValid(0, 1, 1, 0, 0, 0));
    EXPECT_EQ(DateTime(2023, 2, 30), DateTime(2023, 2, 28));  // clamped
    EXPECT_EQ(DateTime(2024, 1, 31).AddDays(1), DateTime(2024, 2, 1));
    EXPECT_EQ(DateTime(2024, 3, 1).AddDays(-1), DateTime(2024, 2, 29));
    EXPECT_EQ(DateTime(2024, 2, 5, 15, 30).Date(), DateTime(2024, 2, 5));
    EXPECT_EQ(DateTime(2024, 2, 5).AddSeconds(0.5).Millisecond(), 500);
}

TEST(DateTime, SecondsScaleRoundTripsAndNowCanBeFixed) {
    DateTime t(2024, 2, 5, 7, 3, 9, 250);
    DateTime back = DateTime::FromSeconds(t.TotalSeconds());
    // Near 6.4e10 seconds neighbouring doubles lie about 7.6 microseconds, or 76 ticks, apart, so
    // exact equality cannot be expected.
    EXPECT_LT(std::llabs(back.Ticks() - t.Ticks()), 100);

    DateTime::OverrideNow(t);
    EXPECT_EQ(DateTime::Now(), t);
    EXPECT_DOUBLE_EQ(DateTime::CurrentTimeSecond(), t.TotalSeconds());
    // Passing nullopt brings the real clock back; otherwise later tests in this process would see
    // the fixed time.
    DateTime::OverrideNow(std::nullopt);
    DateTime now = DateTime::Now();
    EXPECT_GE(now.Year(), 2024);
    // The clock is read twice, hence the slack of 5 seconds.
    EXPECT_NEAR(DateTime::CurrentTimeSecond(), now.TotalSeconds(), 5.0);
}

}  // namespace
}  // namespace engine
