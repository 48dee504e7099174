/*
 * Answers whether a feature is open by comparing the profile's static fields with the unlock
 * constants at the moment of the call; no answer is kept, so a new user level counts at the next
 * call.
 */
#include "game/data/profile/ModuleOpen.h"

#include "game/data/StaticDatas.h"
#include "game/data/profile/UserData.h"

namespace game {

bool CheckModuleOpen(ModuleType type) {
    switch (type) {
        case ModuleType::Chest:
            return UserData::UserLevel >= StaticDatas::ChestUnlockLevel || UserData::PassedBigMapIndex > 0;
        case ModuleType::Talent:
            return true;
        case ModuleType::EquipGuideAndLevelDropEquip:
            return UserData::HasOwnedEquip;
        case ModuleType::HighChestGuide:
            return UserData::UserLevel >= StaticDatas::HighChestGuideUnlockLevel &&
                   !UserData::HasOpenedHighChest && UserData::RemainHighChestFreeTimes > 0 &&
                   UserData::RemainHighChestTimes > 0;
        case ModuleType::CommentGuide:
            // Strictly greater: with a constant of 3, index 3 is still closed and 4 opens it.
            return UserData::PassedBigMapIndex > StaticDatas::OpenCommentGuidePassedLevel;
        case ModuleType::Equipment:
            return UserData::UserLevel >= StaticDatas::WeaponUnlockLevel ||
                   UserData::PassedBigMapIndex >= StaticDatas::WeaponUnlockPassMapIndex;
    }
    // Reached only by a number cast to ModuleType that matches no enumerator.
    return false;
}

}  // namespace game
