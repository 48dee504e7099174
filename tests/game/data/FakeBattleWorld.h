/*
 * Stands in for the battle behind IBattleWorld in tests. A test fills the public fields to set
 * what the code under test will read, runs it, and then inspects the same fields and the call
 * list. Setters store the value, and those other than SetPlayerHealth also append a short text, so
 * the list shows the order across slots, weapons, drones, skills and throw items.
 */
#pragma once

#include <string>
#include <vector>

#include "game/data/IBattleWorld.h"
#include "game/data/RewardInfo.h"

namespace game::test {

/// A battle world that keeps every value it is given and writes down the player-side calls in order
/// ("slot 1", "weapon 1:1500", "drones 3", "skill 7", "throw 400x2", "replay 50"), so a test can check
/// what reached the battle and when.
class FakeBattleWorld : public IBattleWorld {
public:
    BattleInfluences influences;
    BattleProgress progress;
    MenuBattleState menu;
    RandomEventProgress events;
    bool bossWave = false;
    std::vector<ZoneLinkInfo> zoneChain;
    PlayerHealthValues health;
    OrderedMap<int, WeaponStatus> guns;
    // Stays -1 until a slot is set, so a test can tell that no slot was chosen.
    int currentSlotId = -1;
    std::vector<int> drones;
    ActiveSkillState skill;
    ThrowItemState throwItem;
    std::vector<int> passableBuffIds;
    std::vector<int> attachedBuffIds;
    std::vector<std::string> calls;

    // These four return references into the fields, so changes made through them are kept but
    // leave no entry in calls.
    BattleInfluences& Influences() override { return influences; }
    BattleProgress& Progress() override { return progress; }
    MenuBattleState& Menu() override { return menu; }
    RandomEventProgress& RandomEvents() override { return events; }
    bool IsBossWave() const override { return bossWave; }
    std::vector<ZoneLinkInfo> ZoneChain() const override { return zoneChain; }
    // Keeps the id alone; the reward itself is not stored.
    void ReplayReward(const RewardInfo& reward) override {
        calls.push_back("replay " + std::to_string(reward.Id));
    }
    std::vector<int> PlayerDroneIds() const override { return drones; }
    void ReplacePlayerDrones(const std::vector<int>& actorIds) override {
        drones = actorIds;
        calls.push_back("drones " + std::to_string(actorIds.size()));
    }
    PlayerHealthValues PlayerHealth() const override { return health; }
    // Logs nothing, so a test of health reads the field.
    void SetPlayerHealth(const PlayerHealthValues& h) override { health = h; }
    OrderedMap<int, WeaponStatus> PlayerGuns() const override { return guns; }
    int CurrentSlotId() const override { return currentSlotId; }
    void SetCurrentSlotId(int slotId) override {
        currentSlotId = slotId;
        calls.push_back("slot " + std::to_string(slotId));
    }
    // A second weapon for the same slot replaces the first in guns, while calls keeps both
    // entries.
    void AddPlayerWeapon(int slotId, const WeaponStatus& status) override {
        guns[slotId] = status;
        calls.push_back("weapon " + std::to_string(slotId) + ":" + std::to_string(status.WeaponId));
    }
    ActiveSkillState PlayerActiveSkill() const override { return skill; }
    void ReplaceActiveSkill(const ActiveSkillState& s) override {
        skill = s;
        calls.push_back("skill " + std::to_string(s.SkillId));
    }
    ThrowItemState PlayerThrowItem() const override { return throwItem; }
    void ReplaceThrowItem(int weaponId, int count) override {
        throwItem = {weaponId, count};
        calls.push_back("throw " + std::to_string(weaponId) + "x" + std::to_string(count));
    }
    // No method here changes the two buff lists; they hold what the test puts in.
    std::vector<int> PlayerPassableBuffIds() const override { return passableBuffIds; }
    std::vector<int> PlayerAttachedBuffIds() const override { return attachedBuffIds; }
};

}  // namespace game::test
