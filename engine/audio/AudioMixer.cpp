/*
 * Keeps the list of sources being advanced and moves them on by the frame step. Each listed source
 * stores its own index, so adding and removing take constant time without a search, and the two
 * must stay in step.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/LoopService.h"

namespace engine {

float ClampAudioSetting(float value, float max, float fallback, const char* what) {
    // NaN has to be caught first: it fails the negative test, and std::min would hand it straight
    // back.
    if (std::isnan(value)) {
        Log::Warning("Audio {} nan is not a number; {} is used", what, fallback);
        return fallback;
    }
    if (value < 0.0f) {
        Log::Warning("Audio {} {} is negative; 0 is used", what, value);
        return 0.0f;
    }
    return std::min(value, max);
}

AudioMixer::AudioMixer(FrameLoop& loop) : loop_(loop) {}

AudioMixer* AudioMixer::Current(bool create) {
    return LoopService<AudioMixer>::Current(create);
}

void AudioMixer::Add(AudioSource& source) {
    if (source.mixerSlot_ >= 0) return;
    source.mixerSlot_ = static_cast<int>(playing_.size());
    playing_.push_back(&source);
}

void AudioMixer::Remove(AudioSource& source) {
    const int slot = source.mixerSlot_;
    if (slot < 0) return;
    AudioSource* last = playing_.back();
    // The last source fills the gap, so order is not kept. If the source is itself the last, the
    // slot reset below must come after this move.
    playing_[static_cast<size_t>(slot)] = last;
    last->mixerSlot_ = slot;
    playing_.pop_back();
    source.mixerSlot_ = -1;
}

void AudioMixer::Update() {
    if (paused) return;
    const float scaled = std::isfinite(loop_.DeltaTime()) ? loop_.DeltaTime() : 0.0f;
    const float unscaled = std::isfinite(loop_.UnscaledDeltaTime()) ? loop_.UnscaledDeltaTime() : 0.0f;
    // Backwards: a source that finishes leaves its place to the last one, already advanced.
    for (size_t i = playing_.size(); i-- > 0;) {
        // Guards the index in case an advance shortened the list by more than its own entry.
        if (i >= playing_.size()) continue;
        AudioSource& source = *playing_[i];
        source.Advance(source.IgnoreTimeScale() ? unscaled : scaled);
    }
}

}  // namespace engine
