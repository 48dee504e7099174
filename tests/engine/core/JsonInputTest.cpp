/*
 * Checks reading of untrusted JSON: nesting depth is measured on the raw text, parsing reports
 * failure through an empty result and an error string, and numbers are converted only if they fit
 * the target type.
 */
#include <gtest/gtest.h>

#include <climits>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/JsonInput.h"

namespace engine {
namespace {

using nlohmann::json;

TEST(JsonInput, DepthCountsBracketsOutsideStringsOnly) {
    EXPECT_EQ(JsonInput::Depth("3"), 0);
    EXPECT_EQ(JsonInput::Depth(R"({"a": [1, {"b": []}]})"), 4);
    // The escaped quote must not end its string, and the escaped backslash must not escape the
    // quote after it. Only the outer array and [1] count, giving 2.
    EXPECT_EQ(JsonInput::Depth(R"(["[[[{{{", "\"[[", "\\", [1]])"), 2);
    // Counting stops just past the limit, so a huge input costs no more than the limit.
    EXPECT_EQ(JsonInput::Depth(std::string(1'000'000, '['), 10), 11);
}

TEST(JsonInput, ParseRefusesDeepMalformedAndOverflowingInputWithoutThrowing) {
    std::string error;
    EXPECT_EQ(JsonInput::Parse<json>(R"({"a": [1, 2]})", error), json({{"a", {1, 2}}}));

    // One level past the limit fails and exactly the limit passes, which pins the boundary.
    std::string deep = std::string(JsonInput::MaxDepth + 1, '[') + std::string(JsonInput::MaxDepth + 1, ']');
    EXPECT_FALSE(JsonInput::Parse<json>(deep, error));
    EXPECT_NE(error.find("deeper than 256"), std::string::npos) << error;
    std::string allowed = std::string(JsonInput::MaxDepth, '[') + std::string(JsonInput::MaxDepth, ']');
    EXPECT_TRUE(JsonInput::Parse<nlohmann::ordered_json>(allowed, error));

    // 1e400 is well-formed JSON but exceeds the range of a double.
    EXPECT_FALSE(JsonInput::Parse<json>(R"({"1000": {"1": 1e400}})", error));
    EXPECT_NE(error.find("1e400"), std::string::npos) << error;
    EXPECT_FALSE(JsonInput::Parse<json>(R"({"a": ,})", error));
    // Positions count from 1: the stray comma is the seventh byte.
    EXPECT_NE(error.find("byte 7"), std::string::npos) << error;
}

TEST(JsonInput, NumbersOutsideTheTargetTypeAreRefused) {
    auto asInt = [](const char* text) { return JsonInput::Number<int>(json::parse(text)); };
    EXPECT_EQ(asInt("2147483647"), INT_MAX);
    EXPECT_EQ(asInt("-2147483648"), INT_MIN);
    EXPECT_EQ(asInt("-7.9"), -7);
    // The fraction is cut off before the range check, so this still fits.
    EXPECT_EQ(asInt("2147483647.5"), INT_MAX);
    // Covers values one past either end, values far too large even for 64 bits, and non-numbers,
    // which are not converted.
    for (const char* refused : {"2147483648", "-2147483649", "1e10", "1e300", "-1e300", "2147483648.0",
                                "18446744073709551615", "true", "\"3\"", "null"}) {
        EXPECT_FALSE(asInt(refused)) << refused;
    }
    EXPECT_FALSE(JsonInput::Number<unsigned>(json(-1)));
    EXPECT_FALSE(JsonInput::Number<float>(json(1e300)));
    EXPECT_FALSE(JsonInput::Number<float>(json(-1e39)));
    EXPECT_EQ(JsonInput::Number<float>(json(1e38)), 1e38f);
    EXPECT_EQ(JsonInput::Number<double>(json(1e300)), 1e300);
    // Integers beyond a float's precision but within its range are rounded, not refused.
    EXPECT_EQ(JsonInput::Number<float>(json(UINT64_MAX)), static_cast<float>(UINT64_MAX));
    EXPECT_EQ(JsonInput::Number<float>(json(INT64_MIN)), static_cast<float>(INT64_MIN));
    EXPECT_EQ(JsonInput::Number<long long>(json(uint64_t{1} << 62)), (long long)(uint64_t{1} << 62));
}

}  // namespace
}  // namespace engine
