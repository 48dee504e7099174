#pragma once

#include <map>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Routine.h"

namespace game {

/// Interface and voice sounds by resource path, capped per path, and the one background-music source. The
/// first controller persists across scene loads; a second one destroys its own object.
class AudioController : public engine::ComponentOf<AudioController> {
public:
    /// Cap on simultaneous plays of one path.
    static constexpr int MaxAudioCount = 20;

    /// The persistent controller; null before the first one wakes.
    static AudioController* Instance();

    /// Per resource path, the number of plays scheduled and not yet over.
    std::map<std::string, int> AudioDictionary;
    /// The current background-music source, or null.
    engine::Handle<engine::AudioSource> BGMAudioSource;

    /// Becomes the persistent controller, or destroys its own object when there is one already.
    void Awake() override;
    /// The persistent controller leaves Instance empty.
    void OnDestroy() override;

    /// Plays the clip at the resource path `times` times in a row, one clip length apart; nothing when the
    /// voice setting is off, the clip does not load, or MaxAudioCount plays of the path are in progress.
    void SoundPlay(const std::string& audioname, float volume, int times);
    /// Replaces the music by the clip at the path, looping ("LoopSound"); an empty or unknown path only
    /// stops it.
    void BGMPlay(const std::string& bgmname, float volume);
    /// Destroys the music source's object and forgets the source.
    void BGMStop();
    /// Pauses the music when there is one.
    void BGMPause();
    /// Resumes the music when there is one.
    void BGMReplay();
    /// Sets the music's volume when there is one.
    void BGMSetVolume(float volume);
    /// The clip at the resource path, or null.
    engine::AudioClipPtr GetAudioClip(const std::string& path);
    /// PlayBGMAudioClip under `name`, "LoopSound" when null.
    void PlayLoopBGMAudioClip(engine::AudioClipPtr clip, float volume, const char* name = nullptr);
    /// PlayBGMAudioClip under `name`, "BGMSound" when null.
    void PlayOnceBGMAudioClip(engine::AudioClipPtr clip, float volume, const char* name = nullptr);
    /// A child `name` with a playing source for the clip (looping whatever `isloop` says: every music
    /// source loops); it becomes BGMAudioSource. Nothing for a null clip.
    void PlayBGMAudioClip(engine::AudioClipPtr clip, float volume, bool isloop, const std::string& name);

private:
    engine::Routine PlayAfter(engine::AudioClipPtr clip, std::string path, float volume, int index,
                              bool realTime);
    bool Schedule(const std::string& path, const engine::AudioClipPtr& clip, float volume, int index);
};

}  // namespace game
