#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"
#include "game/combat/IMeleeListener.h"

namespace game {

/// A melee weapon's sounds: one clip of the matching list, chosen at random, played at the component's
/// position from the shared pool of 3D sources for each hit window, hit and key moment.
///
/// Template fields: "Attack", "Hit", "Moment" (lists of clip resource paths).
class MeleeSounds : public engine::ComponentOf<MeleeSounds>, public IMeleeListener {
public:
    std::vector<engine::AudioClipPtr> Attack;
    std::vector<engine::AudioClipPtr> Hit;
    std::vector<engine::AudioClipPtr> Moment;

    void Load(const nlohmann::json& fields);

    void OnMeleeAttack() override;
    void OnMeleeHit() override;
    void OnMeleeMoment() override;
};

}  // namespace game
