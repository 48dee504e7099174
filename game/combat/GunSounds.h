#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"
#include "game/combat/IGunListener.h"

namespace game {

/// A gun's sounds: one clip of the matching list, chosen at random, played at the component's position
/// from the shared pool of 3D sources for each reload step, shot and empty pull; a shot's clip waits
/// for that volley's delay.
///
/// Known limits: at most 8 delayed shot sounds wait at once (more in one frame play at once).
///
/// Template fields: "Eject", "Rechamber", "Pump", "Fire", "EmptyFire" (lists of clip resource paths).
class GunSounds : public engine::ComponentOf<GunSounds>, public IGunListener {
public:
    std::vector<engine::AudioClipPtr> Eject;
    std::vector<engine::AudioClipPtr> Rechamber;
    std::vector<engine::AudioClipPtr> Pump;
    std::vector<engine::AudioClipPtr> Fire;
    std::vector<engine::AudioClipPtr> EmptyFire;

    GunSounds() = default;
    GunSounds(const GunSounds& other);
    GunSounds& operator=(const GunSounds&) = delete;

    void Load(const nlohmann::json& fields);
    void Update() override;

    void OnEject() override;
    void OnRechamber() override;
    void OnPump() override;
    void OnFire(float delay) override;
    void OnEmptyFire() override;

private:
    struct PendingFire {
        float dueTime = 0.0f;
        int64_t frame = 0;
    };
    std::array<PendingFire, 8> _pending{};
    int _pendingCount = 0;
};

}  // namespace game
