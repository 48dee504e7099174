/*
 * Formats large numbers and durations as text, reads the clock and draws distinct random indices.
 * For a large number, GetNumberDigit finds the decimal exponent, GetSpecialUnitNumber divides that
 * by three to choose a thousands group, and UnitString supplies the suffix for it. The functions
 * keep no state between calls apart from the suffix table, which is built on first use.
 */
#include "game/core/MathUtils.h"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/core/DateTime.h"
#include "engine/core/Random.h"
#include "engine/core/TextFormat.h"

namespace game {

namespace {

double RoundOneDecimal(double value) {
    // Halves away from zero.
    return std::round(value * 10.0) / 10.0;
}

// The part must not be empty: an empty one is found at position 0 every time and the loop would
// not end.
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
            // Three runs of 26 follow the five fixed entries, starting at 5, 31 and 57, which
            // fills the table exactly to 83.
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
    // Text in exponent form carries the answer after its plus sign: "1E+15" gives 15. Otherwise
    // the length of the floored number less one is used, and a minus sign counts as a character.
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
        // For 123456 the exponent 5 gives k = 1, and 123.456 rounds to 123.5, so the text is
        // "123.5K".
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
    // Rounding to milliseconds comes before the cut to whole seconds: 59.9996 becomes 60000 ms and
    // shows as 00:01:00, while 59.9994 stays at 00:00:59.
    const long long ms = std::llround(second * 1000.0);
    const long long totalSeconds = ms / 1000;
    return fmt::format("{:02}:{:02}:{:02}", totalSeconds / 3600, totalSeconds / 60 % 60, totalSeconds % 60);
}

std::vector<int> MathUtils::GetRandomIndexs(int max, int count) {
    std::vector<int> indices;
    GetRandomIndexs(max, count, indices);
    return indices;
}

void MathUtils::GetRandomIndexs(int max, int count, std::vector<int>& indices) {
    indices.clear();
    // Without this cap the draw loop below could never collect enough distinct indices and would
    // not end.
    count = std::min(count, max);
    if (count <= 0) return;
    indices.reserve(static_cast<size_t>(count));
    // The indices drawn are marked in bits on the stack: the bags of a battle (points, covers) are far
    // smaller. A range past them gets its marks on the heap.
    constexpr int kStackBits = 1024;
    std::array<uint64_t, kStackBits / 64> stackTaken{};
    std::vector<bool> heapTaken(max > kStackBits ? static_cast<size_t>(max) : 0, false);
    // Marks an index and returns true only the first time it is seen. On the stack, index 70 is
    // bit 6 of word 1.
    auto take = [&](int index) {
        if (max > kStackBits) {
            if (heapTaken[static_cast<size_t>(index)]) return false;
            heapTaken[static_cast<size_t>(index)] = true;
            return true;
        }
        uint64_t& word = stackTaken[static_cast<size_t>(index) / 64];
        const uint64_t bit = uint64_t{1} << (index % 64);
        if (word & bit) return false;
        word |= bit;
        return true;
    };
    // Repeats are thrown away and drawn again, so the number of draws varies and grows as count
    // nears max.
    while (static_cast<int>(indices.size()) < count) {
        const int index = engine::Random::Range(0, max);
        if (take(index)) indices.push_back(index);
    }
}

}  // namespace game
