#include "game/data/profile/ProfileTime.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "game/core/MathUtils.h"

namespace game {
namespace {

constexpr double kSecondsPerDay = 86400.0;

std::optional<double> standInNow;

// Days from 1970-01-01 of a proleptic Gregorian date.
constexpr int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so a leap day is the last day of its year and needs no special
    // case.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, or 146097 days. For 1970-01-01 the year becomes 1969, era 4, with doe
    // 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The date of a day count from 1970-01-01.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

// Works out to -719162; subtracting it makes 0001-01-01 day 0.
constexpr int64_t kEpochDays = DaysFromCivil(1, 1, 1);

// Needs the number to fill exactly `digits` characters, so "7:" fails as a two-digit field. `at`
// moves only on success.
bool ReadNumber(const char*& at, const char* end, int digits, int& out) {
    if (end - at < digits) return false;
    auto [next, error] = std::from_chars(at, at + digits, out);
    if (error != std::errc() || next != at + digits) return false;
    at = next;
    return true;
}

bool Expect(const char*& at, const char* end, char c) {
    if (at == end || *at != c) return false;
    ++at;
    return true;
}

}  // namespace

double ProfileTime::Now() {
    return standInNow ? *standInNow : MathUtils::GetCurrentTimeSecond();
}

void ProfileTime::SetNowForTesting(std::optional<double> seconds) {
    standInNow = seconds;
}

double ProfileTime::FromCivil(int year, int month, int day, int hour, int minute, int second) {
    // Nothing is range-checked here: hour 24 gives midnight of the next day.
    const int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochDays;
    return static_cast<double>(days) * kSecondsPerDay + hour * 3600.0 + minute * 60.0 + second;
}

int64_t ProfileTime::Day(double seconds) {
    // Floor, not truncation, so that -1 second falls on day -1 and not on day 0.
    return static_cast<int64_t>(std::floor(seconds / kSecondsPerDay));
}

double ProfileTime::YesterdayMidnight(double seconds) {
    return static_cast<double>(Day(seconds) - 1) * kSecondsPerDay;
}

std::string ProfileTime::FormatDate(double seconds) {
    const int64_t day = Day(seconds);
    int64_t y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(day + kEpochDays, y, m, d);
    // The clamp keeps the second of the day within 0 to 86399, so the hour cannot print as 24. For
    // example, 46799 prints as 12:59:59.
    const auto inDay = static_cast<unsigned>(
        std::clamp(std::floor(seconds - static_cast<double>(day) * kSecondsPerDay), 0.0, kSecondsPerDay - 1));
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02u:%02u:%02u", static_cast<long long>(y), m, d,
                  inDay / 3600, inDay / 60 % 60, inDay % 60);
    return text;
}

std::optional<double> ProfileTime::ParseDate(const std::string& text) {
    const char* at = text.data();
    const char* end = at + text.size();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!ReadNumber(at, end, 4, y) || !Expect(at, end, '-') || !ReadNumber(at, end, 2, mo) ||
        !Expect(at, end, '-') || !ReadNumber(at, end, 2, d) || !Expect(at, end, ' ') ||
        !ReadNumber(at, end, 2, h) || !Expect(at, end, ':') || !ReadNumber(at, end, 2, mi) ||
        !Expect(at, end, ':') || !ReadNumber(at, end, 2, s) || at != end) {
        return std::nullopt;
    }
    // Month and day must be at least 1 before the casts to unsigned below; the day's upper limit
    // is left to the round trip.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59) return std::nullopt;
    // A day past the month's end (02-30) would roll into the next month: compare the round trip.
    int64_t ry = 0;
    unsigned rm = 0, rd = 0;
    CivilFromDays(DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)), ry, rm, rd);
    if (ry != y || rm != static_cast<unsigned>(mo) || rd != static_cast<unsigned>(d)) return std::nullopt;
    return FromCivil(y, mo, d, h, mi, s);
}

std::string ProfileTime::FormatSeconds(double seconds) {
    char text[64];
    // A present-day moment has eleven integer digits, so 15 significant digits leave four
    // decimals. The device's locale has no effect on to_chars.
    auto [end, error] = std::to_chars(text, text + sizeof text, seconds, std::chars_format::general, 15);
    if (error != std::errc()) return "0";
    return std::string(text, end);
}

std::optional<double> ProfileTime::ParseSeconds(const std::string& text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    auto [next, error] = std::from_chars(text.data(), end, value);
    // Text left after the number, as in "12abc", is refused. The finite check is needed because
    // from_chars also accepts "inf" and "nan".
    if (text.empty() || error != std::errc() || next != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace game
