/*
 * Plays short effects on a fixed set of reusable channels and drops a sound when none is idle. The
 * first use of a name builds a SoundFX whose Initialize comes back to the manager for the clip;
 * later uses find it in the cache. A SoundFX holds no channel itself: its Play and Stop go through
 * the current manager, so Awake must have run before anything can sound.
 */
#include "game/core/audio/SoundFxManager.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/scene/Handle.h"

namespace game {

namespace {

engine::Handle<SoundFxManager>& InstanceHandle() {
    static engine::Handle<SoundFxManager> instance;
    return instance;
}

}  // namespace

SoundFxManager* SoundFxManager::instance() {
    return InstanceHandle().Get();
}

void SoundFxManager::Awake() {
    // A copy made from another manager makes its own channels; the pointers it was copied with are not its
    // own.
    InstanceHandle() = this;
    channels.clear();
    for (int i = 0; i < ChannelCount; ++i) {
        auto* channel = GetNode()->AddComponent<engine::AudioSource>();
        channel->SetPlayOnAwake(false);
        channel->SetBypassEffects(true);
        channel->SetBypassListenerEffects(true);
        channel->SetBypassReverbZones(true);
        channels.push_back(channel);
    }
}

void SoundFxManager::OnDestroy() {
    // Awake of a later manager takes the handle over, so an older one that is destroyed afterwards
    // must leave it alone.
    if (InstanceHandle().Get() == this) InstanceHandle() = nullptr;
    channels.clear();
}

std::shared_ptr<SoundFX> SoundFxManager::PlaySound(const std::string& name) {
    if (battleSoundsEnabled && !battleSoundsEnabled()) return nullptr;
    if (name.empty()) return nullptr;
    // A new name gets a null slot, filled through this reference. It stays filled even if the clip
    // does not load, so the name is not loaded again until ClearCache. A returned effect does not
    // prove that it sounded, since every channel may be busy.
    std::shared_ptr<SoundFX>& effect = CacheSoundFxs[name];
    if (!effect) {
        effect = std::make_shared<SoundFX>();
        // Only a dot after the last slash counts: "v1.2/hit" is searched from position 5 and
        // becomes "v1.2/hit.wav". Without a slash, npos + 1 wraps to 0 and the whole name is
        // searched. The cache key stays the name as passed, so "hit" and "hit.wav" are separate
        // entries.
        bool hasExtension = name.find('.', name.find_last_of('/') + 1) != std::string::npos;
        effect->clipName = hasExtension ? name : name + ".wav";
        effect->Initialize();
    }
    std::shared_ptr<SoundFX> played = effect;
    PlaySound(played.get());
    return played;
}

engine::AudioSource* SoundFxManager::PlaySound(const SoundFX* sound) {
    if (sound == nullptr || !sound->clip) return nullptr;
    for (engine::AudioSource* channel : channels) {
        if (channel->IsPlaying()) continue;
        if (!IsFxOn) return nullptr;
        // Volume is applied as a play starts, so changing FxVolume leaves channels that are
        // already playing as they are.
        channel->SetVolume(FxVolume);
        channel->SetClip(sound->clip);
        channel->Play();
        return channel;
    }
    return nullptr;
}

std::shared_ptr<SoundFX> SoundFxManager::PlaySound(engine::AudioClipPtr clip) {
    auto effect = CreateSound(std::move(clip));
    PlaySound(effect.get());
    return effect;
}

bool SoundFxManager::StopSound(const SoundFX* sound) {
    if (sound == nullptr) return false;
    for (engine::AudioSource* channel : channels) {
        // The match is by clip, not by effect, so a play started by another effect with the same
        // clip can be the one stopped.
        if (channel->IsPlaying() && channel->Clip() == sound->clip) {
            channel->Stop();
            return true;
        }
    }
    return false;
}

engine::AudioClipPtr SoundFxManager::GetSoundClip(const std::string& name) {
    // The resource loader of the general helpers reads clips through the engine the same way.
    return engine::AudioClip::Load(name);
}

void SoundFxManager::ClearCache() {
    CacheSoundFxs.clear();
}

std::shared_ptr<SoundFX> SoundFxManager::CreateSound(engine::AudioClipPtr clip) {
    return std::make_shared<SoundFX>(std::move(clip));
}

std::vector<std::shared_ptr<SoundFX>> SoundFxManager::SetupSoundArray(
    engine::Node* parent, const std::vector<engine::AudioClipPtr>& clips, bool randomPitch, bool distanceOn) {
    (void)parent;
    (void)randomPitch;
    (void)distanceOn;
    std::vector<std::shared_ptr<SoundFX>> effects;
    effects.reserve(clips.size());
    for (const auto& clip : clips) effects.push_back(CreateSound(clip));
    return effects;
}

void SoundFxManager::PlayRandomSound(const std::vector<std::shared_ptr<SoundFX>>& effects) {
    if (effects.empty()) return;
    const auto& effect =
        effects[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(effects.size())))];
    if (effect) effect->Play();
}

float SoundFxManager::GetSoundDistanceMultiplier(glm::vec3 origin) {
    // Height is ignored: soundCentre.y is compared with the world z. From a centre of (0, 0), the
    // origin (6, 9, 8) gives d = 10 and a factor of 0.75; it is 1 up to about 6.7 units and 0 from
    // 20 on.
    float dx = soundCentre.x - origin.x;
    float dy = soundCentre.y - origin.z;
    float d = std::sqrt(dx * dx + dy * dy);
    return std::clamp(d * -0.075f + 1.5f, 0.0f, 1.0f);
}

void SoundFX::Initialize() {
    // An effect built straight from a clip has no name and keeps that clip.
    if (clipName.empty()) return;
    if (SoundFxManager* manager = SoundFxManager::instance()) clip = manager->GetSoundClip(clipName);
}

void SoundFX::Play() {
    SoundFxManager* manager = SoundFxManager::instance();
    if (manager != nullptr && clip) manager->PlaySound(this);
}

void SoundFX::Stop() {
    SoundFxManager* manager = SoundFxManager::instance();
    if (manager != nullptr && clip) manager->StopSound(this);
}

}  // namespace game
