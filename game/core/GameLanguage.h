#pragma once

namespace game {

/// Language column of the localisation tables.
enum class GameLanguage : int {
    CN = 0,
    JP = 1,
    KR = 2,
    EN = 3,
};

}  // namespace game
