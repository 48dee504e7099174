#pragma once

#include <string>

namespace game {

/// The effect shown where an attack record lands: what to spawn, what to play and how long it stays.
struct FxInfo {
    /// Carried with the record.
    std::string point;
    /// Resource path of the effect spawned at the hit.
    std::string effect;
    /// Sound played at the hit.
    std::string sound;
    /// Seconds the spawned effect stays.
    float stay = 3.0f;
};

}  // namespace game
