// The battle world as the profile sees it (IBattleWorld): the battle snapshot reads and restores the
// running battle through these.

#include "game/hud/BattleRandomEventManager.h"
#include "game/menu/GameMenu.h"
#include "game/world/GameWorld.h"

namespace game {

MenuBattleState& GameWorld::Menu() {
    static MenuBattleState none;
    return GameMenu::Instance ? GameMenu::Instance->BattleState() : none;
}

RandomEventProgress& GameWorld::RandomEvents() {
    return BREManager->Progress();
}

std::vector<ZoneLinkInfo> GameWorld::ZoneChain() const { return {}; }
void GameWorld::ReplayReward(const RewardInfo& reward) { (void)reward; }
std::vector<int> GameWorld::PlayerDroneIds() const { return {}; }
void GameWorld::ReplacePlayerDrones(const std::vector<int>& actorIds) { (void)actorIds; }
PlayerHealthValues GameWorld::PlayerHealth() const { return {}; }
void GameWorld::SetPlayerHealth(const PlayerHealthValues& health) { (void)health; }
OrderedMap<int, WeaponStatus> GameWorld::PlayerGuns() const { return {}; }
int GameWorld::CurrentSlotId() const { return -1; }
void GameWorld::SetCurrentSlotId(int slotId) { (void)slotId; }
void GameWorld::AddPlayerWeapon(int slotId, const WeaponStatus& status) { (void)slotId; (void)status; }
ActiveSkillState GameWorld::PlayerActiveSkill() const { return {}; }
void GameWorld::ReplaceActiveSkill(const ActiveSkillState& skill) { (void)skill; }
ThrowItemState GameWorld::PlayerThrowItem() const { return {}; }
void GameWorld::ReplaceThrowItem(int weaponId, int count) { (void)weaponId; (void)count; }
std::vector<int> GameWorld::PlayerPassableBuffIds() const { return {}; }
std::vector<int> GameWorld::PlayerAttachedBuffIds() const { return {}; }

}  // namespace game
