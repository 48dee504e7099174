/*
 * Turns a gun's notifications into sounds played at the component's position. Reload steps and
 * empty pulls play at once, while shots go through a small fixed queue that OnFire fills and
 * Update empties as their delays run out.
 */
#include "game/combat/GunSounds.h"

#include <nlohmann/json.hpp>

#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "game/combat/SoundClips.h"

namespace game {

// Shots still waiting in the queue are not copied, so a copy starts with none pending.
GunSounds::GunSounds(const GunSounds& other)
    : engine::ComponentOf<GunSounds>(other),
      IGunListener(other),
      Eject(other.Eject),
      Rechamber(other.Rechamber),
      Pump(other.Pump),
      Fire(other.Fire),
      EmptyFire(other.EmptyFire) {}

void GunSounds::Load(const nlohmann::json& fields) {
    SoundClips::Read(fields, "Eject", "GunSounds", Eject);
    SoundClips::Read(fields, "Rechamber", "GunSounds", Rechamber);
    SoundClips::Read(fields, "Pump", "GunSounds", Pump);
    SoundClips::Read(fields, "Fire", "GunSounds", Fire);
    SoundClips::Read(fields, "EmptyFire", "GunSounds", EmptyFire);
}

void GunSounds::OnEject() {
    SoundClips::PlayRandom(Eject, GetNode()->Position());
}

void GunSounds::OnRechamber() {
    SoundClips::PlayRandom(Rechamber, GetNode()->Position());
}

void GunSounds::OnPump() {
    SoundClips::PlayRandom(Pump, GetNode()->Position());
}

void GunSounds::OnEmptyFire() {
    SoundClips::PlayRandom(EmptyFire, GetNode()->Position());
}

void GunSounds::OnFire(float delay) {
    // With no clips, nothing takes up a queue slot.
    if (Fire.empty()) return;
    // A full queue gives up the delay rather than the sound.
    if (_pendingCount == static_cast<int>(_pending.size())) {
        SoundClips::PlayRandom(Fire, GetNode()->Position());
        return;
    }
    _pending[static_cast<size_t>(_pendingCount++)] = {engine::Time::GameTime() + delay,
                                                      engine::Time::FrameCount()};
}

// A delayed shot sound waits at least for the next frame, as a wait of game seconds does.
void GunSounds::Update() {
    const float now = engine::Time::GameTime();
    const int64_t frame = engine::Time::FrameCount();
    int kept = 0;
    for (int i = 0; i < _pendingCount; ++i) {
        const PendingFire entry = _pending[static_cast<size_t>(i)];
        // The frame test holds back even a delay of 0: queued in frame 100, it plays in frame 101
        // at the earliest.
        if (entry.frame < frame && entry.dueTime <= now) {
            SoundClips::PlayRandom(Fire, GetNode()->Position());
            continue;
        }
        // Packs the waiting entries to the front in their order. With A, B, C queued and B due, A
        // stays in slot 0, C moves to slot 1 and the count becomes 2.
        _pending[static_cast<size_t>(kept++)] = entry;
    }
    _pendingCount = kept;
}

}  // namespace game
