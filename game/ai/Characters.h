#pragma once

#include <vector>

namespace game {

class CharacterMotor;

/// The registry of living characters that the AI searches: a motor is registered while it is alive and
/// enabled, and unregisters itself before it goes (death, disabling, destruction). The AI's searches over
/// it come with the AI work.
class Characters {
public:
    /// Adds the motor once.
    static void Register(CharacterMotor* motor);
    /// Removes the motor when present.
    static void Unregister(CharacterMotor* motor);
    /// The registered motors, in registration order.
    static const std::vector<CharacterMotor*>& All();
    static int Count() { return static_cast<int>(All().size()); }

private:
    static std::vector<CharacterMotor*>& list();
};

}  // namespace game
