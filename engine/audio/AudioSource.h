#pragma once

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioMixer;

/// A component that plays clips: one main clip (Play, Pause, UnPause, Stop, looping or not) and any number
/// of one-shots on top of it. Playback time runs on the engine's clock, advanced every frame after Update
/// by the frame's game step times the pitch, so a clip of length L at pitch p ends L / p seconds after it
/// started; at time scale 0 the source stands still unless it ignores the time scale. A source played
/// before that pass of a frame advances in that pass. Headless output is silent; every setting and the
/// playback state can be read back.
///
/// Disabling the source (or deactivating its node) stops it; enabling it plays its clip when play on awake
/// is set (the default). Volume is 0..1 and pitch 0..3: a negative or NaN value is clamped with a warning.
class AudioSource : public ComponentOf<AudioSource> {
public:
    AudioSource();
    AudioSource(const AudioSource& other);
    AudioSource& operator=(const AudioSource&) = delete;
    ~AudioSource() override;

    /// Registers "AudioSource" and "AudioListener" with the component registry.
    static void RegisterComponentTypes();
    /// Plays a clip once from a new node "One shot audio" at the position (fully 3D), destroyed when the
    /// clip ends. Returns its source (null for a null clip).
    static AudioSource* PlayClipAtPoint(AudioClipPtr clip, glm::vec3 position, float volume = 1.0f);

    /// The main clip.
    const AudioClipPtr& Clip() const { return clip_; }
    /// Sets the main clip (stops what the main clip was playing).
    void SetClip(AudioClipPtr clip);
    /// Volume, 0..1.
    float Volume() const { return volume_; }
    /// Sets the volume (clamped to 0..1; negative or NaN: warning).
    void SetVolume(float volume);
    /// Playback speed, 0..3 (1 normal): it scales playback time.
    float Pitch() const { return pitch_; }
    /// Sets the pitch (clamped to 0..3; negative or NaN: warning).
    void SetPitch(float pitch);
    /// Whether the main clip starts over at its end.
    bool Loop() const { return loop_; }
    /// Sets looping.
    void SetLoop(bool loop) { loop_ = loop; }
    /// Whether the source is silenced (it keeps playing).
    bool Mute() const { return mute_; }
    /// Mutes or unmutes.
    void SetMute(bool mute) { mute_ = mute; }
    /// 0 plays flat (2D), 1 fully positioned in the world (3D).
    float SpatialBlend() const { return spatialBlend_; }
    /// Sets the spatial blend (clamped to 0..1).
    void SetSpatialBlend(float blend);
    /// Whether the source skips its effects.
    bool BypassEffects() const { return bypassEffects_; }
    /// Sets the effects bypass.
    void SetBypassEffects(bool bypass) { bypassEffects_ = bypass; }
    /// Whether the source skips the listener's effects.
    bool BypassListenerEffects() const { return bypassListenerEffects_; }
    /// Sets the listener-effects bypass.
    void SetBypassListenerEffects(bool bypass) { bypassListenerEffects_ = bypass; }
    /// Whether the source skips reverb zones.
    bool BypassReverbZones() const { return bypassReverbZones_; }
    /// Sets the reverb-zone bypass.
    void SetBypassReverbZones(bool bypass) { bypassReverbZones_ = bypass; }
    /// Whether enabling the source plays its clip.
    bool PlayOnAwake() const { return playOnAwake_; }
    /// Sets play on awake.
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
    /// Whether playback runs on unscaled time (keeps going while the time scale is 0).
    bool IgnoreTimeScale() const { return ignoreTimeScale_; }
    /// Sets whether playback ignores the time scale.
    void SetIgnoreTimeScale(bool ignore) { ignoreTimeScale_ = ignore; }

    /// Plays the main clip from the start (nothing without a clip). Refused while the source is not
    /// active and enabled.
    void Play();
    /// Plays a clip once on top of the main clip, at volume times volumeScale.
    void PlayOneShot(AudioClipPtr clip, float volumeScale = 1.0f);
    /// Holds the main clip and the one-shots where they are.
    void Pause();
    /// Continues after Pause.
    void UnPause();
    /// Stops the main clip (back to time 0) and every one-shot.
    void Stop();
    /// True while the main clip or a one-shot plays (false while paused).
    bool IsPlaying() const;
    /// True while paused with something to continue.
    bool IsPaused() const { return paused_; }
    /// Playback time of the main clip in seconds (0 when stopped).
    float Time() const { return time_; }
    /// Moves the main clip's playback to a time (clamped to the clip's length).
    void SetTime(float seconds);
    /// One-shots still playing.
    int OneShotCount() const { return static_cast<int>(oneShots_.size()); }
    /// The level the main clip is heard at: volume times the listener's volume; 0 when muted or the
    /// listener is paused.
    float EffectiveVolume() const;

    /// Reads "clip" (resource path), "volume", "pitch", "loop", "mute", "spatialBlend", "playOnAwake",
    /// "bypassEffects", "bypassListenerEffects", "bypassReverbZones", "ignoreTimeScale".
    void Load(const nlohmann::json& fields);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioMixer;
    struct OneShot {
        AudioClipPtr clip;
        float time = 0.0f;
        float volumeScale = 1.0f;
    };
    /// Advances playback by a step of the clock the source follows (times the pitch).
    void Advance(float step);
    void Listen();
    void Unlisten();

    AudioClipPtr clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    float spatialBlend_ = 0.0f;
    float time_ = 0.0f;
    bool loop_ = false;
    bool mute_ = false;
    bool bypassEffects_ = false;
    bool bypassListenerEffects_ = false;
    bool bypassReverbZones_ = false;
    bool playOnAwake_ = true;
    bool ignoreTimeScale_ = false;
    bool playing_ = false;
    bool paused_ = false;
    bool destroyNodeWhenDone_ = false;
    int mixerSlot_ = -1;
    AudioMixer* mixer_ = nullptr;  // the mixer advancing this source, while listed
    std::vector<OneShot> oneShots_;
};

}  // namespace engine
