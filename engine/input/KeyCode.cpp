/*
 * Turns a key's name into its KeyCode. Named keys are looked up in a fixed table, while single
 * capital letters and the Alpha digits are computed from their characters, as their enum values
 * follow ASCII.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <string>
#include <utility>

namespace engine {

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    static const std::array<std::pair<std::string_view, KeyCode>, 20> named = {{
        {"None", KeyCode::None},
        {"Backspace", KeyCode::Backspace},
        {"Tab", KeyCode::Tab},
        {"Return", KeyCode::Return},
        {"Escape", KeyCode::Escape},
        {"Space", KeyCode::Space},
        {"UpArrow", KeyCode::UpArrow},
        {"DownArrow", KeyCode::DownArrow},
        {"RightArrow", KeyCode::RightArrow},
        {"LeftArrow", KeyCode::LeftArrow},
        {"RightShift", KeyCode::RightShift},
        {"LeftShift", KeyCode::LeftShift},
        {"RightControl", KeyCode::RightControl},
        {"LeftControl", KeyCode::LeftControl},
        {"Mouse0", KeyCode::Mouse0},
        {"Mouse1", KeyCode::Mouse1},
        {"Mouse2", KeyCode::Mouse2},
    }};
    for (const auto& [text, code] : named) {
        // The table has 20 slots but fewer names; the spare slots hold empty text and code 0, so
        // without this check an empty name would come back as None.
        if (!text.empty() && text == name) return code;
    }
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
        return static_cast<KeyCode>(name[0] - 'A' + 'a');
    if (name.size() == 6 && name.substr(0, 5) == "Alpha" && name[5] >= '0' && name[5] <= '9') {
        return static_cast<KeyCode>(name[5]);
    }
    return std::nullopt;
}

}  // namespace engine
