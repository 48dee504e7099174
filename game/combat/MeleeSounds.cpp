/*
 * Loads three clip lists and, on each melee event, hands the matching one to
 * SoundClips::PlayRandom with the node's current position; it keeps no playback state of its own.
 */
#include "game/combat/MeleeSounds.h"

#include <nlohmann/json.hpp>

#include "engine/scene/Node.h"
#include "game/combat/SoundClips.h"

namespace game {

void MeleeSounds::Load(const nlohmann::json& fields) {
    SoundClips::Read(fields, "Attack", "MeleeSounds", Attack);
    SoundClips::Read(fields, "Hit", "MeleeSounds", Hit);
    SoundClips::Read(fields, "Moment", "MeleeSounds", Moment);
}

void MeleeSounds::OnMeleeAttack() {
    SoundClips::PlayRandom(Attack, GetNode()->Position());
}

void MeleeSounds::OnMeleeHit() {
    SoundClips::PlayRandom(Hit, GetNode()->Position());
}

void MeleeSounds::OnMeleeMoment() {
    SoundClips::PlayRandom(Moment, GetNode()->Position());
}

}  // namespace game
