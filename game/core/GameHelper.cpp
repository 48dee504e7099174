/*
 * Keeps float conversions and integer sums and products inside the int range, with both roundings
 * ending in TruncToInt, and loads JSON tables, reporting a missing resource or a parse failure as
 * DataLoadException.
 */
#include "game/core/GameHelper.h"

#include <climits>
#include <cmath>

#include "engine/core/JsonInput.h"
#include "engine/resource/Resources.h"

namespace game {

int GameHelper::TruncToInt(float value) {
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    // INT_MAX has no exact float, so the bound is 2^31; the next float down, 2147483520, still
    // casts.
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

int GameHelper::CeilToInt(float value) {
    return TruncToInt(std::ceil(value));
}

int GameHelper::FloorToInt(float value) {
    return TruncToInt(std::floor(value));
}

int GameHelper::SaturatingAdd(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum overflows only when both operands share a sign, so b's sign alone picks the limit.
    return b > 0 ? INT_MAX : INT_MIN;
}

int GameHelper::SaturatingMul(int a, int b) {
    int product = 0;
    if (!__builtin_mul_overflow(a, b, &product)) return product;
    // Neither factor is zero after an overflow: -65536 × 65536 has unequal signs and gives
    // INT_MIN.
    return (a > 0) == (b > 0) ? INT_MAX : INT_MIN;
}

float GameHelper::PowF(float base, float exponent) {
    return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}

nlohmann::ordered_json GameHelper::ReadDataJson(const std::string& path) {
    std::optional<std::string> text = engine::Resources::LoadText(path);
    if (!text) throw DataLoadException(path, "resource not found");
    std::string error;
    auto json = engine::JsonInput::Parse<nlohmann::ordered_json>(*text, error);
    if (!json) throw DataLoadException(path, error);
    return std::move(*json);
}

}  // namespace game
