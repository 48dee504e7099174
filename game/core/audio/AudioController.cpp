/*
 * Plays interface sounds and background music along two separate paths. For a sound, SoundPlay
 * loads the clip once, Schedule counts each repeat against the cap of its path, and a PlayAfter
 * routine makes a temporary child node, waits out the clip and gives the count back. Music uses
 * neither the count nor the routines: BGMPlay replaces one lasting child node, and the other BGM
 * calls reach it through BGMAudioSource, with no effect once that handle is empty.
 */
#include "game/core/audio/AudioController.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/Object.h"
#include "engine/scene/RoutineWaits.h"
#include "engine/scene/Time.h"
#include "game/core/MenuSettings.h"

namespace game {

namespace {

engine::Handle<AudioController>& InstanceHandle() {
    static engine::Handle<AudioController> instance;
    return instance;
}

}  // namespace

AudioController* AudioController::Instance() {
    return InstanceHandle().Get();
}

void AudioController::Awake() {
    if (InstanceHandle() && InstanceHandle().Get() != this) {
        engine::Object::Destroy(GetNode());
        return;
    }
    InstanceHandle() = this;
    engine::Object::DontDestroyOnLoad(GetNode());
}

void AudioController::OnDestroy() {
    // A duplicate turned away by Awake gets destroyed as well, so only the controller the handle
    // points to may clear it; otherwise Instance would lose the first one.
    if (InstanceHandle().Get() == this) InstanceHandle() = nullptr;
}

engine::AudioClipPtr AudioController::GetAudioClip(const std::string& path) {
    return engine::AudioClip::Load(path);
}

bool AudioController::Schedule(const std::string& path, const engine::AudioClipPtr& clip, float volume,
                               int index) {
    int& inProgress = AudioDictionary[path];
    if (inProgress >= MaxAudioCount || !clip) return false;
    // Counted before the routine starts, so repeats still waiting for their turn hold a place too.
    // With 18 plays in progress and times = 3, the first two are accepted and the third is refused
    // at 20.
    ++inProgress;
    // A play scheduled while the game stands still runs on the real clock, source and waits alike: the
    // pause menu's sounds are heard, and the play still ends and gives back its object. Otherwise both
    // follow game time, so the waits always match what the source has played.
    StartRoutine(PlayAfter(clip, path, volume, index, engine::Time::TimeScale() == 0.0f));
    return true;
}

void AudioController::SoundPlay(const std::string& audioname, float volume, int times) {
    if (!MenuSettings::EnableVoice()) return;
    engine::AudioClipPtr clip = GetAudioClip(audioname);
    // A refused first play ends the call, so repeats are never heard without it. The voice setting
    // was read once above; switching it off later does not cancel repeats already scheduled.
    if (!Schedule(audioname, clip, volume, 0)) return;
    for (int i = 1; i < times; ++i) Schedule(audioname, clip, volume, i);
}

// Clip and path are taken by value because the routine outlives the caller's arguments. For a 2 s
// clip, index 2 waits 4 s, plays for 2 s and only then gives back its place, 6 s after it was
// scheduled.
engine::Routine AudioController::PlayAfter(engine::AudioClipPtr clip, std::string path, float volume,
                                           int index, bool realTime) {
    float length = clip->Length();
    if (index > 0) {
        if (realTime)
            co_await engine::WaitRealSeconds(length * static_cast<float>(index));
        else
            co_await engine::WaitSeconds(length * static_cast<float>(index));
    }
    engine::Node* node = engine::Node::Create("SoundClip", GetNode());
    auto* source = node->AddComponent<engine::AudioSource>();
    source->SetPitch(1.0f);
    source->SetVolume(volume);
    source->SetClip(clip);
    source->SetIgnoreTimeScale(realTime);
    source->Play();
    if (realTime)
        co_await engine::WaitRealSeconds(length);
    else
        co_await engine::WaitSeconds(length);
    engine::Object::Destroy(node);
    auto it = AudioDictionary.find(path);
    if (it != AudioDictionary.end() && it->second > 0) --it->second;
}

void AudioController::BGMPlay(const std::string& bgmname, float volume) {
    BGMStop();
    if (bgmname.empty()) return;
    engine::AudioClipPtr clip = GetAudioClip(bgmname);
    if (clip) PlayLoopBGMAudioClip(clip, volume);
}

void AudioController::BGMStop() {
    if (engine::AudioSource* source = BGMAudioSource.Get()) engine::Object::Destroy(source->GetNode());
    BGMAudioSource = nullptr;
}

void AudioController::BGMPause() {
    if (engine::AudioSource* source = BGMAudioSource.Get()) source->Pause();
}

void AudioController::BGMReplay() {
    if (engine::AudioSource* source = BGMAudioSource.Get()) source->UnPause();
}

void AudioController::BGMSetVolume(float volume) {
    if (engine::AudioSource* source = BGMAudioSource.Get()) source->SetVolume(volume);
}

void AudioController::PlayLoopBGMAudioClip(engine::AudioClipPtr clip, float volume, const char* name) {
    PlayBGMAudioClip(std::move(clip), volume, false, name != nullptr ? name : "LoopSound");
}

void AudioController::PlayOnceBGMAudioClip(engine::AudioClipPtr clip, float volume, const char* name) {
    PlayBGMAudioClip(std::move(clip), volume, false, name != nullptr ? name : "BGMSound");
}

void AudioController::PlayBGMAudioClip(engine::AudioClipPtr clip, float volume, bool isloop,
                                       const std::string& name) {
    (void)isloop;  // both callers pass false, yet the music is meant to loop
    if (!clip) return;
    // The handle is simply overwritten below, so music already playing has to be stopped first, as
    // BGMPlay does; the BGM calls can no longer reach a source the handle has left.
    engine::Node* node = engine::Node::Create(name, GetNode());
    auto* source = node->AddComponent<engine::AudioSource>();
    source->SetClip(std::move(clip));
    source->SetVolume(volume);
    source->SetLoop(true);
    source->SetPitch(1.0f);
    source->Play();
    BGMAudioSource = source;
}

}  // namespace game
