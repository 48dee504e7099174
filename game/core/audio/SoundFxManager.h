#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "game/core/audio/SoundFX.h"

namespace game {

/// Eight fixed channels for short effect sounds, on the manager's own object (kept at the player's
/// position by the battle world), and a cache of effects made by name.
class SoundFxManager : public engine::ComponentOf<SoundFxManager> {
public:
    /// The manager, set on creation.
    static SoundFxManager* instance();
    /// Number of channels.
    static inline int ChannelCount = 8;
    /// Effect sounds allowed.
    static inline bool IsFxOn = true;
    /// Channel volume.
    static inline float FxVolume = 1.0f;
    /// Listening centre on the ground plane for GetSoundDistanceMultiplier.
    static inline glm::vec2 soundCentre{0.0f, 0.0f};
    /// Whether the battle service hub lets effect sounds by name play; empty while there is no hub. The
    /// battle hub installs its `IsEnableSounds` here when it is made.
    static inline std::function<bool()> battleSoundsEnabled;

    /// The channels, in play order.
    std::vector<engine::AudioSource*> channels;
    /// Effects made by name.
    std::map<std::string, std::shared_ptr<SoundFX>> CacheSoundFxs;

    /// Becomes the manager and adds its ChannelCount sources, bypassing every effect.
    void Awake() override;
    /// Stops being the manager and forgets its channels.
    void OnDestroy() override;

    /// The effect by clip name (".wav" appended to a name without extension), made and cached on first use,
    /// played; null while the battle's sounds are off or for an empty name.
    std::shared_ptr<SoundFX> PlaySound(const std::string& name);
    /// Plays the effect on the first idle channel and returns it; null for a missing effect or clip, with
    /// effect sounds off, or with every channel busy.
    engine::AudioSource* PlaySound(const SoundFX* sound);
    /// Wraps the clip in a new effect and plays it.
    std::shared_ptr<SoundFX> PlaySound(engine::AudioClipPtr clip);
    /// Stops the first playing channel holding the effect's clip; true when one was stopped.
    bool StopSound(const SoundFX* sound);
    /// The clip by resource path, or null.
    engine::AudioClipPtr GetSoundClip(const std::string& name);
    /// Empties the cache.
    void ClearCache();

    /// A new effect with the clip.
    static std::shared_ptr<SoundFX> CreateSound(engine::AudioClipPtr clip);
    /// One effect per clip, in order; the other arguments have no effect.
    static std::vector<std::shared_ptr<SoundFX>> SetupSoundArray(
        engine::Node* parent, const std::vector<engine::AudioClipPtr>& clips, bool randomPitch,
        bool distanceOn);
    /// Plays one effect drawn uniformly; nothing for an empty list.
    static void PlayRandomSound(const std::vector<std::shared_ptr<SoundFX>>& effects);
    /// Loudness factor by ground distance from soundCentre: 1.5 - 0.075 d, clamped to [0, 1].
    static float GetSoundDistanceMultiplier(glm::vec3 origin);
};

}  // namespace game
