#pragma once

#include <string>

namespace game {

/// Plays an interface sound of the side screens through the audio controller (once, full volume); nothing
/// while there is no controller.
void PlayScreenSound(const std::string& path);

}  // namespace game
