/*
 * Turns a collider's entry into a direct health loss. Load fills a template hit, and each entry
 * copies it, sets the damage and the position, and hands it to the character's health. A flag,
 * reset on enable, limits OnlyOnce triggers to one victim.
 */
#include "game/combat/DamageTrigger.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"
#include "game/actors/CharacterHealth.h"
#include "game/core/audio/AudioManager.h"

namespace game {

void DamageTrigger::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "Type", Type);
    FieldReader::Read(fields, "Damage", Damage);
    FieldReader::Read(fields, "OnlyOnce", OnlyOnce);
    std::string sound;
    FieldReader::Read(fields, "Sound", sound);
    if (!sound.empty()) {
        Sound = engine::AudioClip::Load(sound);
        if (!Sound) engine::Log::Warning("DamageTrigger field 'Sound': no clip at '{}'", sound);
    }
    auto it = fields.find("hit");
    // Without this object the hit keeps its defaults, so any field read after this point would be
    // skipped too.
    if (it == fields.end()) return;
    if (!it->is_object()) {
        engine::Log::Warning("DamageTrigger field 'hit' is not an object; its defaults are kept");
        return;
    }
    FieldReader::Read(*it, "Type", hit.Type);
    FieldReader::Read(*it, "AdditionFactor", hit.AdditionFactor);
    FieldReader::Read(*it, "ReactionDelay", hit.ReactionDelay);
    FieldReader::Read(*it, "WeaponPowerType", hit.WeaponPowerType);
    FieldReader::Read(*it, "IgnoreHitAnim", hit.IgnoreHitAnim);
    FieldReader::Read(*it, "IgnoreHitDamage", hit.IgnoreHitDamage);
}

void DamageTrigger::OnEnable() {
    _wasTriggered = false;
}

void DamageTrigger::OnTriggerEnter(engine::Collider& other) {
    if (OnlyOnce && _wasTriggered) return;
    engine::Node* node = other.GetNode();
    CharacterHealth* health = node ? CharacterHealth::Get(node) : nullptr;
    // Colliders without health leave before the flag is set, so scenery does not use up an
    // OnlyOnce trigger.
    if (!health) return;
    // Working on a copy keeps one victim's damage and position out of the shared template hit.
    game::Hit dealt = hit;
    // With Damage 0.3 and MaxHealth 200, Relative deals 60, while any other type deals 0.3.
    dealt.Damage = Type == DamageType::Relative ? Damage * health->MaxHealth : Damage;
    dealt.Pow = 0.0f;
    dealt.Radius = 0.0f;
    dealt.Position = node->Position();
    dealt.IsExplosion = false;
    dealt.IsAreaOfEffect = false;
    health->Deal(dealt);
    if (Sound) AudioManager::PlayClipAtPoint(Sound, GetNode()->Position(), 1.0f);
    _wasTriggered = true;
}

}  // namespace game
