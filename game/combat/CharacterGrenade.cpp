#include "game/combat/CharacterGrenade.h"

#include <algorithm>

#include "game/actors/Actor.h"
#include "game/core/GameHelper.h"
#include "game/data/GameDataManager.h"
#include "game/data/IBattleWorld.h"
#include "game/data/WeaponInfo.h"
#include "game/world/GameWorld.h"

namespace game {

void CharacterGrenade::Init(Actor* actor, int weaponId, int count, bool full) {
    (void)weaponId;
    (void)count;
    (void)full;
    owner_ = actor;
}

void CharacterGrenade::UpdateThrowItemMaxCount() {
    auto found = GameDataManager::WeaponInfoDic.find(cachedWepaonId);
    const int itemMax = found != GameDataManager::WeaponInfoDic.end() && found->second ? found->second->ThrowItemMaxCount : 0;
    const TalentInfluenceData& talents = *GameWorld::CurrentInfluences().TalentProperty;
    Actor* actor = owner_.Get();
    const int max = itemMax * (talents.StudyDoubleThrowProp ? 2 : 1) + talents.DefaultThrowProp +
                    (actor ? actor->GetAdditionalThrowMax() : 0);
    RemainCount = std::clamp(RemainCount + max - MaxCount, 0, std::max(max, 0));
    MaxCount = max;
}

}  // namespace game
