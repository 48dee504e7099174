/*
 * Pins the exact text that TextFormat writes and accepts for numbers and dates. Most tests walk a
 * table of inputs and expected results and print the row's text on failure; others format a value,
 * parse it back and demand the identical value. The parsers return an optional, which is empty for
 * refused text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/core/TextFormat.h"

namespace engine {
namespace {

TEST(TextFormat, GeneralDoubleKeepsFifteenDigits) {
    struct Case {
        double in;
        const char* out;
    } cases[] = {{1.5, "1.5"},
                 {100, "100"},
                 {0.25, "0.25"},
                 {-6, "-6"},
                 {1e-05, "1E-05"},
                 {0.0001, "0.0001"},
                 {1.5e-7, "1.5E-07"},
                 {1e15, "1E+15"},
                 {999999999999999, "999999999999999"},
                 {123456789012345678.0, "1.23456789012346E+17"},
                 {1e100, "1E+100"},
                 {0.1 + 0.2, "0.3"},
                 {1 / 3.0, "0.333333333333333"},
                 {63850123456.123456, "63850123456.1235"},
                 {-0.0, "0"},
                 {std::numeric_limits<double>::quiet_NaN(), "NaN"},
                 {-std::numeric_limits<double>::infinity(), "-Infinity"}};
    for (const Case& c : cases) EXPECT_EQ(TextFormat::General(c.in), c.out) << c.out;
}

// The same rules with seven digits: 1234567 still fits and stays plain, while 12345678 is rounded
// to 1.234568E+07.
TEST(TextFormat, GeneralFloatKeepsSevenDigits) {
    struct Case {
        float in;
        const char* out;
    } cases[] = {{0.1f, "0.1"},           {1 / 3.0f, "0.3333333"},       {1e7f, "1E+07"},
                 {1234567.0f, "1234567"}, {12345678.0f, "1.234568E+07"}, {3.14159274f, "3.141593"},
                 {-0.5f, "-0.5"},         {2.5e-6f, "2.5E-06"}};
    for (const Case& c : cases) EXPECT_EQ(TextFormat::General(c.in), c.out) << c.out;
}

TEST(TextFormat, RoundTripIsShortestAndReadsBack) {
    EXPECT_EQ(TextFormat::RoundTrip(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(TextFormat::RoundTrip(0.1), "0.1");
    EXPECT_EQ(TextFormat::RoundTrip(1e15), "1E+15");
    // This has the same magnitude as 1e15 above but takes no exponent, so size alone does not
    // choose the form.
    EXPECT_EQ(TextFormat::RoundTrip(1234567890123456.0), "1234567890123456");
    EXPECT_EQ(TextFormat::RoundTrip(1 / 3.0f), "0.33333334");
    EXPECT_EQ(TextFormat::RoundTrip(16777216.0f), "16777216");
    // The list reaches the ends of the double range: the smallest subnormal, the smallest normal
    // and the largest finite value, where one lost digit would read back as another number.
    for (double v : {63850123456.123456, 1e-300, 5e-324, -2.2250738585072014e-308, 1.7976931348623157e308}) {
        auto back = TextFormat::ParseDouble(TextFormat::RoundTrip(v));
        ASSERT_TRUE(back.has_value()) << TextFormat::RoundTrip(v);
        EXPECT_EQ(*back, v);
    }
}

// Rounding follows the decimal digits, not the binary value: 2.675 is stored slightly below 2.675,
// yet gives 2.68. A result that rounds to zero drops its minus sign (-0.001 gives 0.00), a
// negative count of decimals acts as 0, and large values are written out without an exponent.
TEST(TextFormat, FixedRoundsHalvesAwayFromZero) {
    struct Case {
        double in;
        int decimals;
        const char* out;
    } cases[] = {{3.14159, 2, "3.14"}, {2.5, 0, "3"},
                 {-2.5, 0, "-3"},      {0.125, 2, "0.13"},
                 {2.675, 2, "2.68"},   {0.25, 1, "0.3"},
                 {-0.25, 1, "-0.3"},   {9.999, 2, "10.00"},
                 {0.0, 2, "0.00"},     {-0.001, 2, "0.00"},
                 {0.004, 1, "0.0"},    {1234.5, 1, "1234.5"},
                 {7, 3, "7.000"},      {1e20, 0, "100000000000000000000"},
                 {0.0005, 3, "0.001"}, {123.456, -1, "123"}};
    for (const Case& c : cases) EXPECT_EQ(TextFormat::Fixed(c.in, c.decimals), c.out) << c.out;
    // Floats are taken at float precision first, which hides the binary error of 1.005f.
    EXPECT_EQ(TextFormat::Fixed(1.005f, 2), "1.01");
    EXPECT_EQ(TextFormat::Fixed(0.1f * 3, 1), "0.3");
}

TEST(TextFormat, ThousandsAndZeroPadding) {
    EXPECT_EQ(TextFormat::Thousands(1234567), "1,234,567");
    EXPECT_EQ(TextFormat::Thousands(-1234.5, 1), "-1,234.5");
    // Rounding comes before grouping: 999.5 becomes 1000, and only then is the comma placed.
    EXPECT_EQ(TextFormat::Thousands(999.5), "1,000");
    EXPECT_EQ(TextFormat::Thousands(12), "12");
    EXPECT_EQ(TextFormat::Thousands(100000), "100,000");
    EXPECT_EQ(TextFormat::ZeroPadded(7, 2), "07");
    // The width counts digits and leaves out the sign.
    EXPECT_EQ(TextFormat::ZeroPadded(-7, 2), "-07");
    EXPECT_EQ(TextFormat::ZeroPadded(123, 2), "123");
    EXPECT_EQ(TextFormat::ZeroPadded(0, 3), "000");
    // INT64_MIN has no positive counterpart in 64 bits, so simply negating it to get the digits
    // would overflow.
    EXPECT_EQ(TextFormat::ZeroPadded(INT64_MIN, 1), "-9223372036854775808");
}

TEST(TextFormat, ParsingAcceptsNumbersOnly) {
    EXPECT_EQ(TextFormat::ParseDouble("63850123456.1235"), 63850123456.1235);
    EXPECT_EQ(TextFormat::ParseDouble(" -1.5E-07 "), -1.5e-7);
    EXPECT_EQ(TextFormat::ParseDouble("+.5"), 0.5);
    EXPECT_EQ(TextFormat::ParseDouble("0"), 0.0);
    // Spaces around a number are accepted, but the rest of the text must be one finite decimal
    // number: grouping commas, trailing letters, the words inf and nan, and overflow are refused.
    for (const char* bad : {"", "abc", "1,5", "1.5x", "inf", "nan", "--1", "1e999"})
        EXPECT_FALSE(TextFormat::ParseDouble(bad).has_value()) << bad;
    EXPECT_EQ(TextFormat::ParseInt("42"), 42);
    EXPECT_EQ(TextFormat::ParseInt(" -7 "), -7);
    EXPECT_EQ(TextFormat::ParseInt("+3"), 3);
    // 2147483648 is one past the largest 32-bit int.
    for (const char* bad : {"", "4.2", "2147483648", "12a", "++1", "0x10"})
        EXPECT_FALSE(TextFormat::ParseInt(bad).has_value()) << bad;
}

TEST(TextFormat, DateTextAndItsRoundTrip) {
    DateTime t(2024, 2, 5, 7, 3, 9);
    EXPECT_EQ(TextFormat::DateTimeText(t), "02/05/2024 07:03:09");
    EXPECT_EQ(TextFormat::ShortDate(t), "02/05/2024");
    EXPECT_EQ(TextFormat::ParseDateTime(TextFormat::DateTimeText(t)), t);
    EXPECT_EQ(TextFormat::IsoText(t), "2024-02-05T07:03:09");
    EXPECT_EQ(TextFormat::ParseIso("2024-02-05T07:03:09"), t);

    // Month, day and hour may have one digit, but the year needs four. A missing time means
    // midnight and missing seconds mean 0. Dates must exist: February 29 is accepted for 2024 and
    // refused for 2023.
    struct Case {
        const char* text;
        std::optional<DateTime> expected;
    } cases[] = {{"2/5/2024 7:03:09", t},
                 {"02/05/2024", DateTime(2024, 2, 5)},
                 {"02/05/2024 07:03", DateTime(2024, 2, 5, 7, 3)},
                 {"02/29/2024 23:59:59", DateTime(2024, 2, 29, 23, 59, 59)},
                 {"02/29/2023", std::nullopt},
                 {"13/01/2024", std::nullopt},
                 {"02/05/2024 24:00:00", std::nullopt},
                 {"02/05/24", std::nullopt},
                 {"02/05/2024 07:03:09 PM", std::nullopt},
                 {"yesterday", std::nullopt},
                 {"", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(TextFormat::ParseDateTime(c.text), c.expected) << c.text;
}

TEST(TextFormat, IsoKeepsFractionsOfASecond) {
    // A tick is a ten-millionth of a second, so 1,234,567 ticks print as .1234567.
    DateTime t(DateTime(2021, 7, 2, 12, 0, 0).Ticks() + 1'234'567);
    EXPECT_EQ(TextFormat::IsoText(t), "2021-07-02T12:00:00.1234567");
    EXPECT_EQ(TextFormat::ParseIso(TextFormat::IsoText(t)), t);
    // A short fraction is read as a decimal: .5 is 500 ms, not 5 ticks.
    EXPECT_EQ(TextFormat::ParseIso("2021-07-02T12:00:00.5"), DateTime(2021, 7, 2, 12, 0, 0, 500));
    EXPECT_EQ(TextFormat::ParseIso("2021-07-02"), DateTime(2021, 7, 2));
    // The ISO form is stricter than the slash form: two-digit month and day, seconds whenever
    // there is a time, no zone letter, and digits after a dot.
    for (const char* bad :
         {"2021-7-2", "2021-02-30", "2021-07-02T12:00", "2021-07-02T12:00:00Z", "2021-07-02T12:00:00."})
        EXPECT_FALSE(TextFormat::ParseIso(bad).has_value()) << bad;
}

}  // namespace
}  // namespace engine
