/*
 * Turns numbers and dates into text and back without consulting the locale. Finite non-zero
 * numbers go through to_chars into a Decimal, a digit string with an exponent, and layout and
 * fixed-point rounding then work on those characters instead of on binary floating point. Parsing
 * trims blanks, reads from the left and gives nullopt unless the whole text is used up. The date
 * parsers share a cursor, pos, that ReadNumber and Expect move forward, and both end in Make,
 * which checks the fields.
 */
#include "engine/core/TextFormat.h"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace engine {
namespace {

constexpr int kDoubleDigits = 15;
constexpr int kFloatDigits = 7;

// A finite non-zero number as its significant digits (no trailing zeros) and the decimal exponent
// of the first digit: 0.25 is {"25", -1}.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// Splits the scientific text of to_chars ("-2.5e-01") into a Decimal.
Decimal FromScientific(const char* begin, const char* end) {
    Decimal d;
    const char* p = begin;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.') d.digits += *p;
    // from_chars does not accept a leading plus, so "e+05" is read from the 0, while the minus of
    // "e-05" is kept.
    if (p < end) std::from_chars(p + 1 + (p[1] == '+'), end, d.exponent);
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// A positive precision rounds to that many significant digits; to_chars counts digits after the
// point, hence the minus one. Precision 0 asks for the shortest text that reads back to the same
// T, so a float must arrive here as a float.
template <typename T>
Decimal Digits(T value, int precision) {
    char buf[64];
    auto r = precision > 0
                 ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision - 1)
                 : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return FromScientific(buf, r.ptr);
}

std::string NonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

// The general layout: plain digits while the exponent is in [-5, maxDigits), otherwise d.dddE+XX.
std::string GeneralText(const Decimal& d, int maxDigits) {
    std::string out = d.negative ? "-" : "";
    int scale = d.exponent + 1;
    const std::string& D = d.digits;
    // scale is the number of digits before the point. 0.0001 has scale -3 and stays plain, while
    // 0.00001 has scale -4 and becomes "1E-05". With maxDigits 15, 1e15 has scale 16 and becomes
    // "1E+15".
    if (scale > maxDigits || scale < -3) {
        out += D[0];
        if (D.size() > 1) {
            out += '.';
            out.append(D, 1);
        }
        int e = std::abs(d.exponent);
        out += fmt::format("E{}{:02}", d.exponent < 0 ? '-' : '+', e);
    } else if (scale <= 0) {
        out += "0.";
        // For 0.0025 the digits are "25" and scale is -2, so two zeros go between the point and
        // the digits.
        out.append(static_cast<size_t>(-scale), '0');
        out += D;
    } else if (static_cast<size_t>(scale) >= D.size()) {
        // A whole number whose trailing zeros were stripped gets them back: 1200 is "12" with
        // scale 4, so two zeros are added.
        out += D;
        out.append(static_cast<size_t>(scale) - D.size(), '0');
    } else {
        out.append(D, 0, static_cast<size_t>(scale));
        out += '.';
        out.append(D, static_cast<size_t>(scale));
    }
    return out;
}

// Zero is answered before Digits because a Decimal stands for a non-zero number, which also drops
// the sign of negative zero. The shortest form may need more than maxDigits digits, and the limit
// then grows with it: a 16-digit whole number stays plain in RoundTrip.
template <typename T>
std::string General(T value, int precision, int maxDigits) {
    if (!std::isfinite(value)) return NonFinite(value);
    if (value == 0) return "0";
    Decimal d = Digits(value, precision);
    return GeneralText(
        d, precision > 0 ? maxDigits : std::max<int>(maxDigits, static_cast<int>(d.digits.size())));
}

// Fixed-point text of the Decimal rounded at the given decimals with halves away from zero;
// the integer part comes back in intPart and the fraction in fraction (decimals digits).
void FixedParts(Decimal d, int decimals, std::string& intPart, std::string& fraction) {
    // Trace of 0.25 to one decimal: the digits "25" with scale 0 become "025" with scale 1, keep
    // is 2, the dropped digit is 5, and "02" rounds up to "03", giving "0" and "3".
    int scale = d.exponent + 1;  // digits before the point
    // All digits as a fixed string with the point after position `scale` (pad on both sides).
    std::string all = d.digits;
    int lead = 0;
    if (scale <= 0) {
        lead = 1 - scale;  // put zeros in front so one integer digit exists
        all.insert(0, static_cast<size_t>(lead), '0');
        scale = 1;
    }
    size_t keep = static_cast<size_t>(scale + decimals);
    if (all.size() < keep) all += std::string(keep - all.size(), '0');
    // The first dropped digit decides alone, since in decimal a 5 there means at least half. The
    // sign plays no part, so halves move away from zero.
    bool roundUp = all.size() > keep && all[keep] >= '5';
    all.resize(keep);
    if (roundUp) {
        int i = static_cast<int>(keep) - 1;
        for (; i >= 0 && all[static_cast<size_t>(i)] == '9'; --i) all[static_cast<size_t>(i)] = '0';
        if (i >= 0) {
            ++all[static_cast<size_t>(i)];
        } else {
            // Every kept digit was a 9. For 9.99 to one decimal "99" turns into "00", the new 1
            // makes it "100", and the larger scale puts the point after "10", so the fraction
            // keeps its length.
            all.insert(all.begin(), '1');
            ++scale;
        }
    }
    intPart = all.substr(0, static_cast<size_t>(scale));
    size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
    fraction = all.substr(static_cast<size_t>(scale));
}

// Rounds twice: first to precision significant digits, then to the decimals asked for. The first
// step turns 1.005f, stored slightly below 1.005, back into the digits "1005", so two decimals
// give "1.01". A zero value skips both and uses the prepared zeros.
template <typename T>
std::string FixedText(T value, int decimals, int precision, bool groups) {
    if (!std::isfinite(value)) return NonFinite(value);
    decimals = std::clamp(decimals, 0, 99);
    std::string intPart = "0", fraction(static_cast<size_t>(decimals), '0');
    bool negative = false;
    if (value != 0) {
        Decimal d = Digits(value, precision);
        negative = d.negative;
        FixedParts(d, decimals, intPart, fraction);
    }
    // Commas go in from the right, so an insertion does not shift the places still to come:
    // "1234567" becomes "1234,567" and then "1,234,567".
    if (groups)
        for (int i = static_cast<int>(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(static_cast<size_t>(i), 1, ',');
    // The sign is decided after rounding, so -0.04 to one decimal prints "0.0".
    bool zero = intPart == "0" && fraction.find_first_not_of('0') == std::string::npos;
    std::string out = negative && !zero ? "-" : "";
    out += intPart;
    if (decimals > 0) {
        out += '.';
        out += fraction;
    }
    return out;
}

// The result is a view into the caller's characters, not a copy. The casts matter because isspace
// is undefined for negative char values.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Reads an unsigned number of 1..maxDigits digits at pos; advances pos.
bool ReadNumber(std::string_view text, size_t& pos, int minDigits, int maxDigits, int& value) {
    // Reading stops at maxDigits even if more digits follow, and the caller's next check then
    // fails: "123/" read with a limit of 2 leaves the 3 where a slash is expected. pos may have
    // moved even when the result is false.
    size_t start = pos;
    value = 0;
    while (pos < text.size() && pos - start < static_cast<size_t>(maxDigits) && text[pos] >= '0' &&
           text[pos] <= '9')
        value = value * 10 + (text[pos++] - '0');
    return pos - start >= static_cast<size_t>(minDigits);
}

// pos moves only on a match, so a caller can try one character and then another at the same place.
bool Expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

// The fields are checked before a DateTime is built from them. subTicks is the part of a second,
// added on top of the whole-second ticks.
std::optional<DateTime> Make(int y, int mo, int d, int h, int mi, int s, int64_t subTicks) {
    if (!DateTime::IsValid(y, mo, d, h, mi, s)) return std::nullopt;
    return DateTime(DateTime(y, mo, d, h, mi, s).Ticks() + subTicks);
}

}  // namespace

std::string TextFormat::General(double value) {
    // The engine:: prefix is needed: a bare General would find this class's own overloads instead
    // of the helper template.
    return engine::General(value, kDoubleDigits, kDoubleDigits);
}

std::string TextFormat::General(float value) {
    return engine::General(value, kFloatDigits, kFloatDigits);
}

std::string TextFormat::RoundTrip(double value) {
    return engine::General(value, 0, kDoubleDigits);
}

std::string TextFormat::RoundTrip(float value) {
    return engine::General(value, 0, kFloatDigits);
}

std::string TextFormat::Fixed(double value, int decimals) {
    return FixedText(value, decimals, kDoubleDigits, false);
}

std::string TextFormat::Fixed(float value, int decimals) {
    return FixedText(value, decimals, kFloatDigits, false);
}

std::string TextFormat::Thousands(double value, int decimals) {
    return FixedText(value, decimals, kDoubleDigits, true);
}

std::string TextFormat::ZeroPadded(int64_t value, int digits) {
    // Subtracting in unsigned arithmetic also gives the right magnitude for the lowest int64_t,
    // which has no positive counterpart. The sign goes on after the padding and does not count
    // towards the width.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string text = std::to_string(magnitude);
    size_t width = static_cast<size_t>(std::clamp(digits, 0, 64));
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    if (value < 0) text.insert(0, 1, '-');
    return text;
}

std::optional<double> TextFormat::ParseDouble(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    size_t first = !text.empty() && text.front() == '-' ? 1 : 0;
    // Digits or a point must start the number: from_chars would also take "inf" and "nan".
    if (first >= text.size() ||
        !(std::isdigit(static_cast<unsigned char>(text[first])) || text[first] == '.'))
        return std::nullopt;
    double value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // Leftover characters reject the text, so "1.5x" gives nullopt, as does a number out of range.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<int> TextFormat::ParseInt(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    int value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string TextFormat::DateTimeText(const DateTime& t) {
    return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", t.Month(), t.Day(), t.Year(), t.Hour(),
                       t.Minute(), t.Second());
}

std::string TextFormat::ShortDate(const DateTime& t) {
    return fmt::format("{:02}/{:02}/{:04}", t.Month(), t.Day(), t.Year());
}

std::optional<DateTime> TextFormat::ParseDateTime(std::string_view text) {
    text = Trim(text);
    size_t pos = 0;
    int mo, d, y, h = 0, mi = 0, s = 0;
    if (!ReadNumber(text, pos, 1, 2, mo) || !Expect(text, pos, '/') || !ReadNumber(text, pos, 1, 2, d) ||
        !Expect(text, pos, '/') || !ReadNumber(text, pos, 4, 4, y))
        return std::nullopt;
    // A date alone means midnight. Once anything follows the year, hours and minutes are required
    // and only the seconds may be missing.
    if (pos < text.size()) {
        if (!Expect(text, pos, ' ') || !ReadNumber(text, pos, 1, 2, h) || !Expect(text, pos, ':') ||
            !ReadNumber(text, pos, 2, 2, mi))
            return std::nullopt;
        if (pos < text.size() && (!Expect(text, pos, ':') || !ReadNumber(text, pos, 2, 2, s)))
            return std::nullopt;
        if (pos != text.size()) return std::nullopt;
    }
    return Make(y, mo, d, h, mi, s, 0);
}

std::string TextFormat::IsoText(const DateTime& t) {
    std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", t.Year(), t.Month(), t.Day(),
                                   t.Hour(), t.Minute(), t.Second());
    int64_t sub = t.Ticks() % DateTime::TicksPerSecond;
    if (sub != 0) {
        // Padding to seven digits keeps the place value: 1234 ticks become "0001234". Stripping
        // zeros then shortens 5000000 to "5", and stops because sub is not zero.
        std::string fraction = fmt::format("{:07}", sub);
        while (fraction.back() == '0') fraction.pop_back();
        text += '.';
        text += fraction;
    }
    return text;
}

std::optional<DateTime> TextFormat::ParseIso(std::string_view text) {
    text = Trim(text);
    size_t pos = 0;
    int y, mo, d, h = 0, mi = 0, s = 0;
    int64_t sub = 0;
    if (!ReadNumber(text, pos, 4, 4, y) || !Expect(text, pos, '-') || !ReadNumber(text, pos, 2, 2, mo) ||
        !Expect(text, pos, '-') || !ReadNumber(text, pos, 2, 2, d))
        return std::nullopt;
    if (pos < text.size()) {
        if (!(Expect(text, pos, 'T') || Expect(text, pos, ' ')) || !ReadNumber(text, pos, 2, 2, h) ||
            !Expect(text, pos, ':') || !ReadNumber(text, pos, 2, 2, mi) || !Expect(text, pos, ':') ||
            !ReadNumber(text, pos, 2, 2, s))
            return std::nullopt;
        if (pos < text.size()) {
            int digit, count = 0;
            if (!Expect(text, pos, '.')) return std::nullopt;
            // Takes the fraction one digit at a time to count them; an eighth digit is left over
            // and fails the check below.
            while (count < 7 && ReadNumber(text, pos, 1, 1, digit)) {
                sub = sub * 10 + digit;
                ++count;
            }
            if (count == 0 || pos != text.size()) return std::nullopt;
            // Scales a short fraction up to seven digits: ".25" gives 25 with count 2, and five
            // more steps make 2500000.
            for (; count < 7; ++count) sub *= 10;
        }
    }
    return Make(y, mo, d, h, mi, s, sub);
}

}  // namespace engine
