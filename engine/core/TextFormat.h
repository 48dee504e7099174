#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/DateTime.h"

namespace engine {

/// Locale-independent number and date text in the forms the game shows and saves.
///
/// General forms follow the classic default number text of managed runtimes: a double keeps up to 15
/// significant digits and a float up to 7, trailing zeros are dropped, and exponent notation
/// ("1E+15", "1E-05", "1.5E-07") is used when the decimal exponent is at least the digit count
/// (15 or 7) or below -5. RoundTrip gives the shortest text that reads back to the same value in the
/// same style. Fixed and Thousands first take the value to those 15 (7) significant digits and then
/// round halves away from zero ("F1" of 0.25 is "0.3", of -0.25 is "-0.3"). Negative zero, and a
/// negative value that rounds to zero, print without a sign.
/// Non-finite values print "NaN", "Infinity" and "-Infinity".
class TextFormat {
public:
    /// Default text of a double: up to 15 significant digits ("0.25", "100", "1E+15").
    static std::string General(double value);
    /// Default text of a float: up to 7 significant digits ("0.3333333", "1E+07").
    static std::string General(float value);
    /// Shortest text that parses back to exactly the same double ("0.30000000000000004").
    static std::string RoundTrip(double value);
    /// Shortest text that parses back to exactly the same float ("0.33333334").
    static std::string RoundTrip(float value);
    /// Fixed decimals, like "F2": 3.14159 -> "3.14"; decimals below 0 count as 0.
    static std::string Fixed(double value, int decimals);
    /// Fixed decimals of a float taken at float precision (1.005f with 2 decimals -> "1.01").
    static std::string Fixed(float value, int decimals);
    /// Integer with at least digits digits, zero-padded after the sign, like "D2": 7 -> "07", -7 -> "-07".
    static std::string ZeroPadded(int64_t value, int digits);
    /// Thousands separated with "," and fixed decimals, like "N0": 1234567 -> "1,234,567".
    static std::string Thousands(double value, int decimals = 0);
    /// Parses a decimal text (blanks around it, optional sign, digits, fraction, exponent; no group
    /// separators) as a double; none when it is not one or out of range.
    static std::optional<double> ParseDouble(std::string_view text);
    /// Parses a decimal integer text (blanks around it, optional sign) that fits into 32 bits; none
    /// otherwise.
    static std::optional<int> ParseInt(std::string_view text);

    /// Date and time as "MM/dd/yyyy HH:mm:ss" ("02/05/2024 07:03:09").
    static std::string DateTimeText(const DateTime& time);
    /// Date only as "MM/dd/yyyy".
    static std::string ShortDate(const DateTime& time);
    /// Parses "M/d/yyyy" with an optional " H:mm[:ss]" time (leading zeros optional); none otherwise.
    static std::optional<DateTime> ParseDateTime(std::string_view text);
    /// ISO 8601 local text "yyyy-MM-ddTHH:mm:ss", with the fraction of a second (up to 7 digits) when
    /// there is one, so the text reads back to the same ticks.
    static std::string IsoText(const DateTime& time);
    /// Parses "yyyy-MM-dd", "yyyy-MM-ddTHH:mm:ss" or with ".f..." fraction; none otherwise.
    static std::optional<DateTime> ParseIso(std::string_view text);
};

}  // namespace engine
