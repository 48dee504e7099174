#pragma once

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

/// Reading JSON that comes from files: parsing that never throws and never recurses into input deeper than
/// a limit, and number conversions that refuse values the target type cannot hold. Every loader of outside
/// JSON (resources, templates, scenes, data tables) goes through it.
class JsonInput {
public:
    /// Deepest nesting of arrays and objects a file may have. Deeper input is refused before it is parsed,
    /// so neither the parser's tree nor any copy, print or walk of it can exhaust the stack.
    static constexpr int MaxDepth = 256;

    /// Nesting depth of arrays and objects in JSON text (strings skipped); counting stops just past
    /// `limit`, so the result is at most limit + 1.
    static int Depth(std::string_view text, int limit = MaxDepth);

    /// Parses JSON text into J (nlohmann::json or nlohmann::ordered_json). On failure gives none and puts
    /// the reason in `error`: too deep, malformed (with the byte position), or a number out of range.
    template <typename J>
    static std::optional<J> Parse(std::string_view text, std::string& error);

    /// The value as T when it is a number T can hold: an integer T takes integers in its range and
    /// floating values whose truncation is in range; a floating T takes any finite value in its range.
    /// None for every other value.
    template <typename T, typename J>
    static std::optional<T> Number(const J& value);
};

template <typename J>
std::optional<J> JsonInput::Parse(std::string_view text, std::string& error) {
    if (Depth(text) > MaxDepth) {
        error = "nested deeper than " + std::to_string(MaxDepth) + " levels";
        return std::nullopt;
    }
    try {
        return J::parse(text);
    } catch (const typename J::parse_error& e) {
        error = "malformed JSON at byte " + std::to_string(e.byte) + ": " + e.what();
    } catch (const typename J::exception& e) {
        error = std::string("unreadable JSON: ") + e.what();
    }
    return std::nullopt;
}

template <typename T, typename J>
std::optional<T> JsonInput::Number(const J& value) {
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, "a number type");
    using Limits = std::numeric_limits<T>;
    if (value.is_number_unsigned()) {
        auto v = value.template get<typename J::number_unsigned_t>();
        if constexpr (std::is_integral_v<T>) {
            if (v > static_cast<unsigned long long>(Limits::max())) return std::nullopt;
        }
        return static_cast<T>(v);  // every 64-bit integer is within the range of a float
    }
    if (value.is_number_integer()) {
        auto v = value.template get<typename J::number_integer_t>();
        if constexpr (std::is_integral_v<T>) {
            if constexpr (std::is_unsigned_v<T>) {
                if (v < 0) return std::nullopt;
            } else {
                if (v < static_cast<long long>(Limits::min())) return std::nullopt;
            }
            if (v > 0 && static_cast<unsigned long long>(v) > static_cast<unsigned long long>(Limits::max()))
                return std::nullopt;
        }
        return static_cast<T>(v);
    }
    if (!value.is_number_float()) return std::nullopt;
    double v = value.template get<double>();
    if (!std::isfinite(v)) return std::nullopt;
    if constexpr (std::is_integral_v<T>) {
        v = std::trunc(v);
        // Both bounds are exact in a double: min is a power of two, max + 1 one too.
        if (v < static_cast<double>(Limits::min()) || v >= 2.0 * static_cast<double>(Limits::max() / 2 + 1))
            return std::nullopt;
    } else {
        if (v < -static_cast<double>(Limits::max()) || v > static_cast<double>(Limits::max()))
            return std::nullopt;
    }
    return static_cast<T>(v);
}

}  // namespace engine
