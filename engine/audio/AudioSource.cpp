/*
 * Runs the playback state of a source: one main clip with its own time, plus a list of one-shots
 * that each carry theirs. Starting either kind lists the source with the current loop's mixer,
 * which then calls Advance each frame with a step. When nothing is left to play, Advance takes the
 * source off that list. Pausing leaves it listed but makes Advance return at once, while Stop
 * clears everything and unlists it.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/FieldReader.h"

namespace engine {

namespace {

// Playback within this of a clip's end counts as the end, so that frame steps adding up to a length in
// floating point end the clip on that frame.
constexpr float kEndTolerance = 1e-6f;

constexpr float kMaxPitch = 3.0f;

bool Ended(float time, const AudioClipPtr& clip) {
    return time + kEndTolerance >= clip->Length();
}

}  // namespace

AudioSource::AudioSource() {
    oneShots_.reserve(4);
}

// Copies the settings only. Playback state, one-shots, mixer slot and the destroy-when-done flag
// keep their defaults, so a copy starts out stopped and unlisted even if the other source is
// playing.
AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf(other),
      clip_(other.clip_),
      volume_(other.volume_),
      pitch_(other.pitch_),
      spatialBlend_(other.spatialBlend_),
      loop_(other.loop_),
      mute_(other.mute_),
      bypassEffects_(other.bypassEffects_),
      bypassListenerEffects_(other.bypassListenerEffects_),
      bypassReverbZones_(other.bypassReverbZones_),
      playOnAwake_(other.playOnAwake_),
      ignoreTimeScale_(other.ignoreTimeScale_) {
    oneShots_.reserve(4);
}

AudioSource::~AudioSource() {
    // The mixer holds a plain pointer to this source, so it must be unlisted before the memory
    // goes.
    Unlisten();
}

void AudioSource::RegisterComponentTypes() {
    ComponentRegistry::Register<AudioSource>("AudioSource");
    ComponentRegistry::Register<AudioListener>("AudioListener");
}

AudioSource* AudioSource::PlayClipAtPoint(AudioClipPtr clip, glm::vec3 position, float volume) {
    if (!clip) return nullptr;
    Node* node = Node::Create("One shot audio");
    node->SetPosition(position);
    auto* source = node->AddComponent<AudioSource>();
    source->SetClip(std::move(clip));
    source->SetSpatialBlend(1.0f);
    source->SetVolume(volume);
    // Read by Advance once nothing is left to play. Calling Stop directly does not destroy the
    // node.
    source->destroyNodeWhenDone_ = true;
    source->Play();
    // Play refuses a source that is not active and enabled. Such a source is never advanced, so
    // its node would never be destroyed at the end of the clip and has to go here.
    if (!source->IsPlaying()) {
        Object::Destroy(node);
        return nullptr;
    }
    return source;
}

void AudioSource::SetClip(AudioClipPtr clip) {
    // Setting the clip already in place leaves its playback running.
    if (clip == clip_) return;
    clip_ = std::move(clip);
    playing_ = false;
    time_ = 0.0f;
    // One-shots still running keep the source listed and play on; without them, Stop also clears
    // the pause and unlists the source.
    if (oneShots_.empty()) Stop();
}

void AudioSource::SetVolume(float volume) {
    volume_ = ClampAudioSetting(volume, 1.0f, 0.0f, "volume");
}

void AudioSource::SetPitch(float pitch) {
    pitch_ = ClampAudioSetting(pitch, kMaxPitch, 1.0f, "pitch");
}

void AudioSource::SetSpatialBlend(float blend) {
    spatialBlend_ = ClampAudioSetting(blend, 1.0f, 0.0f, "spatial blend");
}

void AudioSource::Play() {
    if (!clip_) return;
    if (!IsActiveAndEnabled()) {
        Log::Warning("Audio source on {} cannot play: it is not active and enabled", Name());
        return;
    }
    time_ = 0.0f;
    playing_ = true;
    paused_ = false;
    Listen();
}

void AudioSource::PlayOneShot(AudioClipPtr clip, float volumeScale) {
    if (!clip) return;
    if (!IsActiveAndEnabled()) {
        Log::Warning("Audio source on {} cannot play: it is not active and enabled", Name());
        return;
    }
    // The pause flag is left as it is, so a shot added while paused waits for UnPause.
    oneShots_.push_back({std::move(clip), 0.0f, ClampAudioSetting(volumeScale, 1.0f, 0.0f, "volume scale")});
    Listen();
}

void AudioSource::Pause() {
    // With nothing playing the flag stays clear, so IsPaused implies there was something to hold.
    if (playing_ || !oneShots_.empty()) paused_ = true;
}

void AudioSource::UnPause() {
    paused_ = false;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0.0f;
    oneShots_.clear();
    Unlisten();
}

bool AudioSource::IsPlaying() const {
    return !paused_ && (playing_ || !oneShots_.empty());
}

void AudioSource::SetTime(float seconds) {
    if (!clip_ || std::isnan(seconds)) return;
    // While playing, a time equal to the length makes the next unpaused Advance end the clip or
    // wrap it.
    time_ = std::clamp(seconds, 0.0f, clip_->Length());
}

float AudioSource::EffectiveVolume() const {
    if (mute_ || AudioListener::IsPaused()) return 0.0f;
    return volume_ * AudioListener::Volume();
}

void AudioSource::Advance(float step) {
    if (paused_) return;
    step *= pitch_;
    if (playing_) {
        time_ += step;
        if (Ended(time_, clip_)) {
            const float length = clip_->Length();
            if (loop_) {
                // Keeps the overshoot so that a loop does not drift: with length 2, a time of 2.2
                // becomes 0.2. A zero length has no remainder to take and restarts at 0.
                time_ = length > 0.0f ? std::fmod(time_, length) : 0.0f;
                // A time just short of the length counts as ended but passes through fmod
                // unchanged, so it is set to the start here; otherwise it would count as ended
                // again on the next frame.
                if (time_ + kEndTolerance >= length) time_ = 0.0f;
            } else {
                playing_ = false;
                time_ = 0.0f;
            }
        }
    }
    // Going backwards lets a finished shot be replaced by the last one, which has already been
    // advanced in this pass. The index test avoids moving a shot onto itself.
    for (size_t i = oneShots_.size(); i-- > 0;) {
        OneShot& shot = oneShots_[i];
        shot.time += step;
        if (!Ended(shot.time, shot.clip)) continue;
        if (i + 1 != oneShots_.size()) shot = std::move(oneShots_.back());
        oneShots_.pop_back();
    }
    if (playing_ || !oneShots_.empty()) return;
    Unlisten();
    if (destroyNodeWhenDone_) Object::Destroy(GetNode());
}

void AudioSource::Listen() {
    if (mixer_) return;
    mixer_ = AudioMixer::Current(true);
    if (mixer_) mixer_->Add(*this);
}

void AudioSource::Unlisten() {
    // The stored mixer is used rather than the current one, so the source leaves the list it was
    // actually added to.
    if (!mixer_) return;
    mixer_->Remove(*this);
    mixer_ = nullptr;
}

void AudioSource::Load(const nlohmann::json& fields) {
    std::string clipPath;
    if (FieldReader::Read(fields, "clip", clipPath)) {
        clip_ = AudioClip::Load(clipPath);
        if (!clip_) Log::Debug("Audio source clip {} not found; the source stays silent", clipPath);
    }
    // The numbers go through a local and the setters so that values from a file are clamped like
    // any other; a field that is not read leaves its setting alone.
    float value = volume_;
    if (FieldReader::Read(fields, "volume", value)) SetVolume(value);
    value = pitch_;
    if (FieldReader::Read(fields, "pitch", value)) SetPitch(value);
    value = spatialBlend_;
    if (FieldReader::Read(fields, "spatialBlend", value)) SetSpatialBlend(value);
    FieldReader::Read(fields, "loop", loop_);
    FieldReader::Read(fields, "mute", mute_);
    FieldReader::Read(fields, "playOnAwake", playOnAwake_);
    FieldReader::Read(fields, "bypassEffects", bypassEffects_);
    FieldReader::Read(fields, "bypassListenerEffects", bypassListenerEffects_);
    FieldReader::Read(fields, "bypassReverbZones", bypassReverbZones_);
    FieldReader::Read(fields, "ignoreTimeScale", ignoreTimeScale_);
}

void AudioSource::OnEnable() {
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

}  // namespace engine
