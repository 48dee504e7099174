/*
 * Forwards the global pause and volume to the current loop's mixer, which holds both. Reading
 * makes no mixer and falls back to unpaused and volume 1; writing makes one when a loop exists and
 * otherwise does nothing.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioMixer.h"

namespace engine {

bool AudioListener::IsPaused() {
    const AudioMixer* mixer = AudioMixer::Current(false);
    return mixer && mixer->paused;
}

void AudioListener::SetPaused(bool paused) {
    if (AudioMixer* mixer = AudioMixer::Current(true)) mixer->paused = paused;
}

float AudioListener::Volume() {
    const AudioMixer* mixer = AudioMixer::Current(false);
    return mixer ? mixer->volume : 1.0f;
}

void AudioListener::SetVolume(float volume) {
    if (AudioMixer* mixer = AudioMixer::Current(true)) {
        mixer->volume = ClampAudioSetting(volume, 1.0f, 0.0f, "listener volume");
    }
}

}  // namespace engine
