/*
 * Spares the side screens from checking for the audio controller at each sound.
 */
#include "game/screens/ScreenSounds.h"

#include "game/core/audio/AudioController.h"

namespace game {

void PlayScreenSound(const std::string& path) {
    if (AudioController* audio = AudioController::Instance()) audio->SoundPlay(path, 1.0f, 1);
}

}  // namespace game
