/*
 * Gives attack records their life cycle: Clone takes one from the battle hub and fills it through
 * Copy, and Recycle clears it through Reset and hands it back. Copy and Reset list their fields by
 * hand, so a new field that should travel and be cleared belongs in both.
 */
#include "game/world/BaseAttackInfo.h"

#include "game/world/BattleManager.h"

namespace game {

void BaseAttackInfo::Copy(const BaseAttackInfo& s) {
    // The clone takes over the source's id, so an id does not tell the two records apart.
    id = s.id;
    mode = s.mode;
    force = s.force;
    damage = s.damage;
    point = s.point;
    sender = s.sender;
    dataHolder = s.dataHolder;
    weight = s.weight;
    effect = s.effect;
    anim = s.anim;
    die = s.die;
    hint = s.hint;
    faceAttacker = s.faceAttacker;
    skipNormalizedTime = s.skipNormalizedTime;
    transNormalizedTime = s.transNormalizedTime;
    actionId = s.actionId;
    hitIdx = s.hitIdx;
    holdPosition = s.holdPosition;
    distance = s.distance;
    isSelfInflictedWound = s.isSelfInflictedWound;
    sources = s.sources;
    hitBodyPart = s.hitBodyPart;
    FxIdx = s.FxIdx;
    FxInfo = s.FxInfo;
    strength = s.strength;
}

BaseAttackInfo* BaseAttackInfo::Clone() const {
    // Without a battle hub there is no pool, and the caller gets null.
    if (!BattleManager::Current) return nullptr;
    BaseAttackInfo* copy = BattleManager::Current->GetNewAttackInfo();
    copy->Copy(*this);
    return copy;
}

void BaseAttackInfo::Recycle() {
    // Cleared before it goes back, since the pool may hand it out again; the caller must not use
    // the record afterwards.
    Reset();
    if (BattleManager::Current) BattleManager::Current->ReturnAttackInfo(this);
}

void BaseAttackInfo::Reset() {
    IsInitialied = false;
    mode = HurtMode::None;
    force = glm::vec3(0.0f);
    damage = 0;
    point = glm::vec3(0.0f);
    sender.Reset();
    dataHolder.Reset();
    weight = 0;
    effect = 0;
    anim.clear();
    die = false;
    hint = 0;
    faceAttacker = true;
    skipNormalizedTime = 0.0f;
    transNormalizedTime = 0.1f;
    actionId = 0;
    hitIdx = 0;
    holdPosition = false;
    distance = 0.0f;
    isSelfInflictedWound = false;
    sources.clear();
    hitBodyPart.Reset();
    FxIdx = 0;
    FxInfo.reset();
    strength = 1.0f;
}

}  // namespace game
