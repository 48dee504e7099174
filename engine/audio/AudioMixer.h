#pragma once

#include <vector>

namespace engine {

class AudioSource;
class FrameLoop;

/// A volume, pitch or blend kept within [0, max]: a negative value becomes 0 and NaN the fallback, each
/// with a warning naming the setting; a value above max becomes max.
float ClampAudioSetting(float value, float max, float fallback, const char* what);

/// The audio clock of one frame loop: the listener's pause and volume and the sources that have
/// something playing, advanced every frame after Update by the frame's step (game time, or unscaled time
/// for sources that ignore the time scale) times their pitch. Headless output is silent; a window build
/// would mix from the same state. Made on first use and gone with its loop. Internal to the audio
/// facility; game code uses AudioSource and AudioListener.
class AudioMixer {
public:
    explicit AudioMixer(FrameLoop& loop);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    /// The mixer of the current frame loop (made when create is set; null without a loop).
    static AudioMixer* Current(bool create);

    /// Advances every playing source.
    void Update();
    /// Starts advancing a source (no effect when it is already listed).
    void Add(AudioSource& source);
    /// Stops advancing a source.
    void Remove(AudioSource& source);

    /// True while the listener is paused: no source advances and all are silent.
    bool paused = false;
    /// The listener's volume, 0..1, applied to every source.
    float volume = 1.0f;

private:
    FrameLoop& loop_;
    std::vector<AudioSource*> playing_;
};

}  // namespace engine
