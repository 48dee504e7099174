#pragma once

#include <cstdint>
#include <optional>

namespace engine {

/// A local wall-clock date and time as 100-nanosecond ticks since 0001-01-01 00:00 of the proleptic
/// Gregorian calendar. It carries no time zone: Now() is the device's local time. Saved time stamps
/// use TotalSeconds(), the ticks divided by 10^7.
class DateTime {
public:
    /// Ticks per second.
    static constexpr int64_t TicksPerSecond = 10'000'000;
    /// Ticks per day.
    static constexpr int64_t TicksPerDay = TicksPerSecond * 86'400;

    /// 0001-01-01 00:00:00.
    DateTime() = default;
    /// The moment given by its ticks (clamped to 0001-01-01 .. 9999-12-31 23:59:59.9999999).
    explicit DateTime(int64_t ticks);
    /// The moment from calendar parts; out-of-range parts are clamped to valid ones.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);

    /// The current local time (or the override set for tests).
    static DateTime Now();
    /// Makes Now() return the given moment until cleared with none (tests only).
    static void OverrideNow(std::optional<DateTime> now);
    /// Local wall-clock seconds since 0001-01-01 00:00 of Now(), the saved time-stamp scale.
    static double CurrentTimeSecond();
    /// The moment at the given seconds since 0001-01-01 00:00.
    static DateTime FromSeconds(double seconds);
    /// True when the parts name a real date and time.
    static bool IsValid(int year, int month, int day, int hour, int minute, int second, int millisecond = 0);
    /// Days in the month of the year.
    static int DaysInMonth(int year, int month);

    /// Ticks since 0001-01-01 00:00.
    int64_t Ticks() const { return ticks_; }
    /// Seconds since 0001-01-01 00:00 (ticks / 10^7).
    double TotalSeconds() const;
    /// Calendar year 1..9999.
    int Year() const;
    /// Month 1..12.
    int Month() const;
    /// Day of the month 1..31.
    int Day() const;
    /// Hour 0..23.
    int Hour() const;
    /// Minute 0..59.
    int Minute() const;
    /// Second 0..59.
    int Second() const;
    /// Millisecond 0..999.
    int Millisecond() const;
    /// Day of the week, 0 for Sunday .. 6 for Saturday.
    int DayOfWeek() const;
    /// Midnight at the start of the same day.
    DateTime Date() const;
    /// The moment moved by whole or fractional days.
    DateTime AddDays(double days) const;
    /// The moment moved by seconds.
    DateTime AddSeconds(double seconds) const;

    /// Moments compare by their ticks.
    friend auto operator<=>(const DateTime&, const DateTime&) = default;

private:
    void Civil(int& year, int& month, int& day) const;

    int64_t ticks_ = 0;
};

}  // namespace engine
