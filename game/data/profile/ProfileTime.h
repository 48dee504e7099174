#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace game {

/// Time as the profile keeps it: local wall-clock seconds since 0001-01-01 00:00, held as a double, and its
/// text forms. Both forms are invariant ("2026-02-05 13:04:59" and "63901234567.25"), so a change of the
/// device's region settings cannot make a saved profile unreadable.
class ProfileTime {
public:
    /// The current local time in profile seconds (the stand-in clock when one is set).
    static double Now();
    /// Sets a stand-in clock (tests); none goes back to the wall clock.
    static void SetNowForTesting(std::optional<double> seconds);

    /// Profile seconds of a local date and time (month and day from 1).
    static double FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    /// The calendar day of a moment (days since 0001-01-01); two moments share a date when these are equal.
    static int64_t Day(double seconds);
    /// Midnight at the start of the day before the moment's day.
    static double YesterdayMidnight(double seconds);

    /// "yyyy-MM-dd HH:mm:ss" of a moment (fractions of a second dropped).
    static std::string FormatDate(double seconds);
    /// The moment of a "yyyy-MM-dd HH:mm:ss" text; none for any other text or an impossible date.
    static std::optional<double> ParseDate(const std::string& text);
    /// Decimal text of up to 15 significant digits.
    static std::string FormatSeconds(double seconds);
    /// The number of a decimal text; none for any other text or a value that is not finite.
    static std::optional<double> ParseSeconds(const std::string& text);
};

}  // namespace game
