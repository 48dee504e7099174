/*
 * Represents a date and time as a count of 100-nanosecond ticks since 0001-01-01, clamped to the
 * end of year 9999. Construction turns calendar fields into a day number and adds the time of day;
 * Civil reverses the day part, while the time-of-day getters are plain remainders of the tick
 * count. Arithmetic works on ticks and goes back through the clamping constructor, so results stop
 * at either end of the range instead of wrapping.
 */
#include "engine/core/DateTime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace engine {
namespace {

constexpr int64_t kDaysTo1970 = 719'162;  // days from 0001-01-01 to 1970-01-01
constexpr int64_t kTicksPerMillisecond = 10'000;

// One shared slot, built on first use. While it holds a value Now returns exactly that, so time
// stands still until it is replaced or cleared.
std::optional<DateTime>& NowOverride() {
    static std::optional<DateTime> now;
    return now;
}

// Days since 0001-01-01 of a proleptic Gregorian date (civil-from-days arithmetic on 400-year eras).
int64_t DaysFromCivil(int y, int m, int d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year; the 153 formula yields the uneven month lengths. January 1
    // gives (153 * 10 + 2) / 5 + 1 - 1 = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146,097 days. For 1970-01-01 the first two terms come to 719,468,
    // which cancels and leaves kDaysTo1970.
    return era * 146'097 + doe - 719'468 + kDaysTo1970;
}

constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999

int64_t ClampTicks(int64_t ticks) {
    return std::clamp<int64_t>(ticks, 0, kMaxTicks);
}

int64_t TicksFromDouble(double ticks) {
    // NaN and out-of-range values are settled before rounding, because llround has no defined
    // result for what an int64_t cannot hold.
    if (std::isnan(ticks)) return 0;
    if (ticks <= 0) return 0;
    if (ticks >= static_cast<double>(kMaxTicks)) return kMaxTicks;
    return std::llround(ticks);
}

}  // namespace

DateTime::DateTime(int64_t ticks) : ticks_(ClampTicks(ticks)) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    year = std::clamp(year, 1, 9999);
    month = std::clamp(month, 1, 12);
    // Year and month must be clamped first: DaysInMonth returns 0 for a bad month, which would
    // give clamp an upper bound below its lower one. February 31, 2023 becomes February 28.
    day = std::clamp(day, 1, DaysInMonth(year, month));
    int64_t seconds =
        std::clamp(hour, 0, 23) * 3600 + std::clamp(minute, 0, 59) * 60 + std::clamp(second, 0, 59);
    ticks_ = DaysFromCivil(year, month, day) * TicksPerDay + seconds * TicksPerSecond +
             std::clamp(millisecond, 0, 999) * kTicksPerMillisecond;
}

DateTime DateTime::Now() {
    if (NowOverride()) return *NowOverride();
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    auto sub = duration_cast<nanoseconds>(now - system_clock::from_time_t(seconds)).count();
    if (sub < 0) {  // to_time_t may round up
        --seconds;
        sub += 1'000'000'000;
    }
    std::tm local{};
    localtime_r(&seconds, &local);
    DateTime t(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
               std::min(local.tm_sec, 59));
    // The fields above carry whole local seconds only; the remaining nanoseconds are added as
    // ticks of 100.
    return DateTime(t.ticks_ + sub / 100);
}

void DateTime::OverrideNow(std::optional<DateTime> now) {
    NowOverride() = now;
}

double DateTime::CurrentTimeSecond() {
    return Now().TotalSeconds();
}

DateTime DateTime::FromSeconds(double seconds) {
    return DateTime(TicksFromDouble(seconds * static_cast<double>(TicksPerSecond)));
}

int DateTime::DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    // Century years are leap only when divisible by 400: 2000 is, 1900 is not.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

bool DateTime::IsValid(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    // Rejects what the constructor would clamp.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
           second >= 0 && second <= 59 && millisecond >= 0 && millisecond <= 999;
}

double DateTime::TotalSeconds() const {
    // A double cannot hold every tick: for present-day dates the result is exact only to some
    // microseconds.
    return static_cast<double>(ticks_) / static_cast<double>(TicksPerSecond);
}

void DateTime::Civil(int& year, int& month, int& day) const {
    // Shifts to days counted from March 1 of year 0, the start of an era in DaysFromCivil.
    int64_t z = ticks_ / TicksPerDay - kDaysTo1970 + 719'468;
    const int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    const int64_t doe = z - era * 146'097;
    // Takes the leap days out before dividing by 365, so the last day of a leap year does not
    // spill into the next.
    const int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March. Tick 0 gives day of year 306, so mp is 10, the month is 1 and the
    // day 306 - 306 + 1 = 1; the year then gains 1 because January belongs to the next calendar
    // year, giving 0001-01-01.
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

int DateTime::Year() const {
    int y, m, d;
    Civil(y, m, d);
    return y;
}

int DateTime::Month() const {
    int y, m, d;
    Civil(y, m, d);
    return m;
}

int DateTime::Day() const {
    int y, m, d;
    Civil(y, m, d);
    return d;
}

int DateTime::Hour() const {
    return static_cast<int>(ticks_ % TicksPerDay / (3600 * TicksPerSecond));
}

int DateTime::Minute() const {
    return static_cast<int>(ticks_ % (3600 * TicksPerSecond) / (60 * TicksPerSecond));
}

int DateTime::Second() const {
    return static_cast<int>(ticks_ % (60 * TicksPerSecond) / TicksPerSecond);
}

int DateTime::Millisecond() const {
    return static_cast<int>(ticks_ % TicksPerSecond / kTicksPerMillisecond);
}

int DateTime::DayOfWeek() const {
    // Sunday is 0. Day 0, 0001-01-01, is a Monday, hence the 1; 1970-01-01 gives 719,163 % 7 = 4,
    // a Thursday.
    return static_cast<int>((ticks_ / TicksPerDay + 1) % 7);
}

DateTime DateTime::Date() const {
    return DateTime(ticks_ - ticks_ % TicksPerDay);
}

DateTime DateTime::AddDays(double days) const {
    return AddSeconds(days * 86'400.0);
}

DateTime DateTime::AddSeconds(double seconds) const {
    // The offset is rounded on its own so large tick counts keep their precision.
    double delta = seconds * static_cast<double>(TicksPerSecond);
    if (std::isnan(delta)) return *this;
    // Limiting the offset to the full range keeps llround defined and the sum below within
    // int64_t; the constructor then clamps that sum.
    if (delta >= static_cast<double>(kMaxTicks)) return DateTime(kMaxTicks);
    if (delta <= -static_cast<double>(kMaxTicks)) return DateTime(0);
    return DateTime(ticks_ + std::llround(delta));
}

}  // namespace engine
