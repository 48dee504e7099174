// The battle world's stat-modifier records: the talent, equipment and attachment records are rebuilt from
// the profile by the rules of the data layer, a new record each time.

#include "game/data/InfluenceRules.h"
#include "game/world/GameWorld.h"

namespace game {

void GameWorld::InitTalentInfluenceData() {
    influences.TalentProperty = std::make_shared<TalentInfluenceData>();
    InitTalentTrainInfluenceData();
    InitTalentStudyInfluenceData();
}

void GameWorld::InitTalentTrainInfluenceData() {
    InfluenceRules::ApplyTalentTraining(*influences.TalentProperty);
}

void GameWorld::InitTalentStudyInfluenceData() {
    InfluenceRules::ApplyTalentStudy(*influences.TalentProperty, influences.SpawnAttachedBuffIds);
}

void GameWorld::InitEquipInfluenceData() {
    InfluenceRules::InitEquipInfluenceData(*this);
}

void GameWorld::InitWeaponWidgetInfluenceData(int weaponId) {
    (void)weaponId;
    InfluenceRules::InitWeaponWidgetInfluenceData(*this);
}

}  // namespace game
