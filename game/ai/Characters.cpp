/*
 * Keeps one program-wide list of motor pointers in registration order; adding ignores null and a
 * motor already listed, and removing a motor that is not listed changes nothing.
 */
#include "game/ai/Characters.h"

#include <algorithm>

namespace game {

std::vector<CharacterMotor*>& Characters::list() {
    // Built on the first call, so registration does not depend on the initialisation order of
    // statics.
    static std::vector<CharacterMotor*> motors;
    return motors;
}

void Characters::Register(CharacterMotor* motor) {
    if (!motor) return;
    auto& motors = list();
    if (std::find(motors.begin(), motors.end(), motor) == motors.end()) motors.push_back(motor);
}

void Characters::Unregister(CharacterMotor* motor) {
    auto& motors = list();
    if (auto found = std::find(motors.begin(), motors.end(), motor); found != motors.end())
        motors.erase(found);
}

const std::vector<CharacterMotor*>& Characters::All() {
    return list();
}

}  // namespace game
