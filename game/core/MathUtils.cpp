#include "game/core/MathUtils.h"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <cmath>

#include "engine/core/DateTime.h"
#include "engine/core/Random.h"
#include "engine/core/TextFormat.h"

namespace game {

namespace {

double RoundOneDecimal(double value) {
    // Halves away from zero.
    return std::round(value * 10.0) / 10.0;
}

void EraseAll(std::string& text, std::string_view part) {
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part))
        text.erase(at, part.size());
}

}  // namespace

const std::array<std::string, 83>& MathUtils::UnitString() {
    static const std::array<std::string, 83> units = [] {
        std::array<std::string, 83> table{"", "K", "M", "B", "T"};
        for (int i = 0; i < 26; ++i) {
            const char lower = static_cast<char>('a' + i);
            const char upper = static_cast<char>('A' + i);
            table[static_cast<size_t>(5 + i)] = std::string(2, lower);
            table[static_cast<size_t>(31 + i)] = std::string{upper, lower};
            table[static_cast<size_t>(57 + i)] = std::string(2, upper);
        }
        table[35] = "Ed";
        return table;
    }();
    return units;
}

int MathUtils::GetNumberDigit(double num) {
    const std::string text = engine::TextFormat::General(num);
    if (auto plus = text.find('+'); plus != std::string::npos) return std::atoi(text.c_str() + plus + 1);
    return static_cast<int>(engine::TextFormat::General(std::floor(num)).size()) - 1;
}

std::string MathUtils::GetSpecialUnitNumber(double num) {
    // The table ends at 10^246; larger numbers keep its last suffix rather than reading past it.
    const int k = std::clamp(GetNumberDigit(num) / 3, 0, 82);
    std::string text;
    if (k < 1) {
        text = engine::TextFormat::General(RoundOneDecimal(num));
    } else {
        text = engine::TextFormat::General(RoundOneDecimal(num / std::pow(10.0, 3 * k))) +
               UnitString()[static_cast<size_t>(k)];
    }
    EraseAll(text, ".0");
    return text;
}

double MathUtils::GetCurrentTimeSecond() {
    return engine::DateTime::CurrentTimeSecond();
}

std::string MathUtils::SecondToHMS(double second) {
    const long long ms = std::llround(second * 1000.0);
    const long long totalSeconds = ms / 1000;
    return fmt::format("{:02}:{:02}:{:02}", totalSeconds / 3600, totalSeconds / 60 % 60, totalSeconds % 60);
}

std::vector<int> MathUtils::GetRandomIndexs(int max, int count) {
    std::vector<int> indices;
    count = std::min(count, max);
    if (count <= 0) return indices;
    indices.reserve(static_cast<size_t>(count));
    std::vector<bool> taken(static_cast<size_t>(max), false);
    while (static_cast<int>(indices.size()) < count) {
        const int index = engine::Random::Range(0, max);
        if (taken[static_cast<size_t>(index)]) continue;
        taken[static_cast<size_t>(index)] = true;
        indices.push_back(index);
    }
    return indices;
}

}  // namespace game
