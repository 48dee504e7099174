// The battle's reward application with the shipped player, weapons and tables: weapon rewards into a free
// slot or the panel that decides, ammunition, the buff rows, the snapshot's replay, the reward's effect and
// its faults, and the shipped rewards that reach the landmine and the disguise box.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/template/Template.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/BaseGun.h"
#include "game/combat/CharacterActiveSkill.h"
#include "game/combat/CharacterInventory.h"
#include "game/combat/DynamicBuffData.h"
#include "game/combat/Gun.h"
#include "game/combat/PropDisguiseBox.h"
#include "game/combat/PropLandmine.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/GamePoolManager.h"
#include "game/core/SpawnPool.h"
#include "game/core/Texts.h"
#include "game/core/audio/AudioManager.h"
#include "game/data/ActiveSkillInfo.h"
#include "game/data/ActorInfo.h"
#include "game/data/EffectInfluenceData.h"
#include "game/data/EquipInfluenceData.h"
#include "game/data/GameDataManager.h"
#include "game/data/RewardInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/WeaponInfo.h"
#include "game/data/profile/UserData.h"
#include "game/hud/ActiveSkillBar.h"
#include "game/hud/AmmoBar.h"
#include "game/hud/BattleHUDPanel.h"
#include "game/hud/GrenadeBar.h"
#include "game/menu/GameMenu.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "tests/game/BattleState.h"
#include "tests/game/ScratchApp.h"
#include "tests/game/actors/ScopeHud.h"

namespace game::test {
namespace {

// Applies rewards through DoBuffRweward to a spawned player and checks what they leave behind in
// the inventory, the health, the battle's buff record, the drones and the effects shown. The
// fixture loads the tables, then builds hub, HUD and world, and spawns the player with slots 0 and
// 2 armed and slot 1 free. A test builds a reward with the helpers, passes it to Apply and reads
// values and events as soon as the call returns. Effects are counted by a recording hub, events by
// listeners that a test turns on with ListenAll.
constexpr int kPlayerRecord = 101;
constexpr int kDroneRecord = 501;
constexpr int kPistol = 1001;       // slot 0
constexpr int kRifle = 1021;        // slot 1
constexpr int kSniperRifle = 1061;  // slot 2
// Belongs to slot 2 as well, so while the sniper rifle is held this one finds its slot taken by
// another gun.
constexpr int kAntiMaterielRifle = 1062;
constexpr const char* kEffect = "Effects/RawArts/common/effects_level";  // "ef_00", life 2 s

/// A battle hub that keeps the reward effects it gives out.
class EffectHub : public BattleManager {
public:
    // Handles rather than raw pointers, because an effect can be gone before a test looks at it.
    // Nothing clears the list, so its size is the number of effects shown so far in the test.
    std::vector<engine::Handle<engine::Node>> effects;
    // Lets the base hub spawn first and records the node only if one came back and its template
    // lies under Effects/, so a refused spawn or another kind of prefab leaves the count alone.
    // The using declaration below keeps the base overloads callable, which this override would
    // otherwise hide.
    engine::Node* GameFxSpawner(const std::shared_ptr<const engine::Template>& prefab, glm::vec3 position,
                                glm::quat rotation, float life = 0.0f) override {
        engine::Node* node = BattleManager::GameFxSpawner(prefab, position, rotation, life);
        if (node && prefab && prefab->Path().starts_with("Effects/")) effects.push_back(node);
        return node;
    }
    using BattleManager::GameFxSpawner;
};

// Fields not set here, such as BulletType and Prob, keep the defaults of RewardInfo. The effect
// path defaults to an existing prefab, so a test that needs an effect that fails has to pass its
// own path.
RewardInfo Reward(RewardType type, BuffType buff = BuffType::None, int count = 0, float grow = 0.0f,
                  int weaponId = 0, const std::string& effect = kEffect) {
    RewardInfo reward;
    reward.Type = type;
    reward.BuffType = buff;
    reward.Count = count;
    reward.GrowPercent = grow;
    reward.WeaponId = weaponId;
    reward.EffectPath = effect;
    return reward;
}
RewardInfo WeaponReward(int weaponId) {
    return Reward(RewardType::Weapon, BuffType::None, 0, 0.0f, weaponId);
}
// For a buff, weaponId carries whatever record the kind refers to: the tests pass a drone record
// (501) or a buff id (10036) through it.
RewardInfo Buff(BuffType buff, int count = 0, float grow = 0.0f, int weaponId = 0) {
    return Reward(RewardType::Buff, buff, count, grow, weaponId);
}

/// What one application gave: its result and the three flags.
struct Applied {
    bool result = false;
    bool chooseSlot = false;
    bool gambler = false;
    bool weaponLevelUp = false;
};

class RewardApplicationTest : public ::testing::Test {
protected:
    // A failed ASSERT in here keeps the test body from running, so the tests use world and player
    // without checking them again.
    void SetUp() override {
        GameplayComponentTypes::Register();
        GameDataManager::Clear();
        GameDataManager::LoadStaticDatas();
        UserData::SelectedActorId = kPlayerRecord;
        // The loadout has to be in the profile before SpawnPlayer, which arms the player from it.
        // Slot 1 is left out to give the weapon tests a free slot beside two taken ones.
        UserData::CharacterInventorys.clear();
        UserData::CharacterInventorys[0] = kPistol;
        UserData::CharacterInventorys[2] = kSniperRifle;
        // These settings are static, so a change made by one test would carry over into the next.
        // They are read after the tables are loaded and written back in TearDown.
        savedMaxLevel = StaticDatas::WeaponMaxLevel;
        savedLossFactor = StaticDatas::UnlimitedAmmoMaxHPLostFactor;
        hub = std::make_shared<EffectHub>();
        // The recording hub becomes the current one before world and player exist, so nothing they
        // spawn through it goes unrecorded.
        BattleManager::Current = hub;
        CreateMenuWithScopeHud(menu, hud);
        // Three bars for the slots 0 to 2, added in slot order so that the index of a bar is its
        // slot number.
        for (int slot = 0; slot < 3; ++slot)
            hud->WeaponAmmoBars.push_back(
                engine::Node::Create("Ammo" + std::to_string(slot), hud->GetNode())->AddComponent<AmmoBar>());
        hud->GrenadeBar = engine::Node::Create("Grenade", hud->GetNode())->AddComponent<GrenadeBar>();
        hud->SkillBar = engine::Node::Create("Skill", hud->GetNode())->AddComponent<ActiveSkillBar>();
        engine::Node::Create("AudioManager")->AddComponent<AudioManager>();
        world = engine::Node::Create("World")->AddComponent<GameWorld>();
        SetBattleRunning(true);
        Step();  // the world's start: the pool and the modifier records
        ASSERT_TRUE(world->SpawnPlayer(false));
        player = world->CurrentPlayer.Get();
        ASSERT_NE(player, nullptr);
        Step();
    }
    void TearDown() override {
        StaticDatas::WeaponMaxLevel = savedMaxLevel;
        StaticDatas::UnlimitedAmmoMaxHPLostFactor = savedLossFactor;
        AudioManager::CleanupAudioSources();
        // The app goes before the templates, the hub and the world pointer are cleared, so that
        // whatever runs during its shutdown still finds them.
        app.app.reset();
        engine::TemplateLibrary::Clear();
        BattleManager::Current.reset();
        IBattleWorld::Current = nullptr;
        // The listeners added by ListenAll capture this fixture, so the dispatcher is emptied
        // before the fixture is destroyed.
        EventDispatcher::Cleanup();
        UserData::CharacterInventorys.clear();
        GameDataManager::Clear();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) app.app->Step();
    }
    // Measures game time, not frames, and stops at the first frame at or past the end, so it can
    // overrun by part of a frame. The game clock has to be moving: with game time standing still
    // the loop would not end.
    void RunFor(float seconds) {
        const float end = engine::Time::GameTime() + seconds;
        while (engine::Time::GameTime() < end) Step();
    }

    // A false flag in the returned value means that the call itself wrote it, since none of them
    // starts out false.
    static Applied Apply(const RewardInfo& reward, bool playback = false) {
        Applied a;
        // Set beforehand: the operation clears them on entry.
        a.chooseSlot = a.gambler = a.weaponLevelUp = true;
        a.result = GameHelper::DoBuffRweward(reward, a.chooseSlot, a.gambler, a.weaponLevelUp, playback);
        return a;
    }

    CharacterHealth& Health() const { return *player->CharacterHealth(); }
    CharacterInventory& Inventory() const { return *player->Inventory.Get(); }
    EffectInfluenceData& Buffs() const { return *world->influences.BuffProperty; }
    // Gives 0 both for a slot without an entry and for an entry without a gun. It uses find
    // because the index operator would insert an empty entry for a free slot and change the size
    // that a test compares.
    int GunIdIn(int slot) const {
        auto found = Inventory().WeaponDic.find(slot);
        const BaseGun* gun = found != Inventory().WeaponDic.end() ? found->second.Gun() : nullptr;
        return gun ? gun->WeaponId : 0;
    }
    // Only for a slot known to hold a Gun: neither the lookup nor the cast is checked, so a free
    // slot or another kind of weapon must not be asked for.
    Gun& GunIn(int slot) const { return *dynamic_cast<Gun*>(Inventory().WeaponDic.find(slot)->second.Gun()); }
    /// Counts of the events a reward may raise.
    void ListenAll() {
        EventDispatcher::AddEventListener<int, bool>(Texts::EventOnOpenChooseSlotPanel, token,
                                                     [this](int id, bool) { chooseSlotIds.push_back(id); });
        EventDispatcher::AddEventListener<std::shared_ptr<WeaponInfo>, bool>(
            Texts::EventOnShowWeaponLevelUpPanel, token, [this](std::shared_ptr<WeaponInfo> weapon, bool) {
                // A null weapon is recorded as 0, so it shows up as a wrong id in the comparison
                // instead of crashing the listener.
                levelUpIds.push_back(weapon ? weapon->ID : 0);
            });
        EventDispatcher::AddEventListener<int>(Texts::EventShowGamblerRewardPanel, token,
                                               [this](int count) { gamblerCounts.push_back(count); });
        EventDispatcher::AddEventListener(Texts::EventRefreshWeaponData, token, [this] { ++refreshes; });
    }

    ScratchApp app;
    std::shared_ptr<EffectHub> hub;
    GameMenu* menu = nullptr;
    BattleHUDPanel* hud = nullptr;
    GameWorld* world = nullptr;
    Actor* player = nullptr;
    int savedMaxLevel = 0;
    float savedLossFactor = 0.0f;
    EventToken token;
    // These lists and the refresh counter fill only after ListenAll and are not reset between
    // applications, so later checks in a test still see the earlier entries.
    std::vector<int> chooseSlotIds;
    std::vector<int> levelUpIds;
    std::vector<int> gamblerCounts;
    int refreshes = 0;
};

// --- weapons and ammunition -----------------------------------------------------------------------------

TEST_F(RewardApplicationTest, AWeaponGoesIntoAFreeSlotOrAsksThePanelThatDecides) {
    ListenAll();
    const int level = StaticDatas::WeaponMaxLevel;
    // With a maximum of 0 no weapon could be below it, and the level-up branch checked first would
    // be out of reach.
    ASSERT_GT(level, 0);

    // Held in its slot, combinable, below the maximum level: the level-up panel, no effect.
    Applied held = Apply(WeaponReward(kSniperRifle));
    EXPECT_FALSE(held.result);
    EXPECT_TRUE(held.weaponLevelUp);
    EXPECT_FALSE(held.chooseSlot);
    EXPECT_FALSE(held.gambler);
    EXPECT_EQ(levelUpIds, std::vector<int>{kSniperRifle});
    EXPECT_TRUE(chooseSlotIds.empty());
    EXPECT_TRUE(hub->effects.empty());

    // At the maximum level it asks for the slot panel instead.
    Inventory().WeaponDic[2].SetLevel(level);
    Applied maxed = Apply(WeaponReward(kSniperRifle));
    EXPECT_FALSE(maxed.result);
    EXPECT_TRUE(maxed.chooseSlot);
    EXPECT_FALSE(maxed.weaponLevelUp);
    EXPECT_EQ(chooseSlotIds, std::vector<int>{kSniperRifle});

    // Another weapon of a taken slot: the slot panel; the slot keeps its gun.
    Applied other = Apply(WeaponReward(kAntiMaterielRifle));
    EXPECT_FALSE(other.result);
    EXPECT_TRUE(other.chooseSlot);
    EXPECT_EQ(chooseSlotIds, (std::vector<int>{kSniperRifle, kAntiMaterielRifle}));
    EXPECT_EQ(GunIdIn(2), kSniperRifle);
    EXPECT_TRUE(hub->effects.empty());
    // Still the single entry from the first application: neither the maxed weapon nor the other
    // weapon asked for a level-up.
    EXPECT_EQ(levelUpIds.size(), 1u);

    // A free slot takes the weapon at level 0 and the effect shows at the player's point.
    Applied free = Apply(WeaponReward(kRifle));
    EXPECT_TRUE(free.result);
    EXPECT_FALSE(free.chooseSlot || free.weaponLevelUp || free.gambler);
    EXPECT_EQ(GunIdIn(1), kRifle);
    EXPECT_EQ(Inventory().WeaponDic[1].Level(), 0);
    // Exactly one effect after four applications: the three that only opened a panel gave nothing
    // yet and showed none.
    ASSERT_EQ(hub->effects.size(), 1u);
}

TEST_F(RewardApplicationTest, AWeaponCombinedIntoNothingIsNeverMergedIntoItsSlot) {
    ListenAll();
    // This is the shared table record, not a copy, so the flag reaches the reward code. It is put
    // back right after the call, before the checks, so that a failing check cannot leave it set.
    auto sniper = GameDataManager::WeaponInfoDic.at(kSniperRifle);
    sniper->DisableCombine = true;
    Applied held = Apply(WeaponReward(kSniperRifle));
    sniper->DisableCombine = false;
    EXPECT_FALSE(held.result);
    // The weapon is held and would otherwise go to the level-up panel; with combining disabled,
    // the same reward has to end at the slot panel.
    EXPECT_TRUE(held.chooseSlot);
    EXPECT_FALSE(held.weaponLevelUp);
    EXPECT_TRUE(levelUpIds.empty());
}

TEST_F(RewardApplicationTest, AWeaponMissingFromTheTableGivesFalseAndOnlyShowsTheEffect) {
    ListenAll();
    engine::LogCapture log;
    Applied missing = Apply(WeaponReward(987654));
    EXPECT_FALSE(missing.result);
    EXPECT_FALSE(missing.chooseSlot || missing.weaponLevelUp || missing.gambler);
    EXPECT_TRUE(chooseSlotIds.empty() && levelUpIds.empty());
    // The pistol and the sniper rifle only: an unknown id must not leave an empty entry behind.
    EXPECT_EQ(Inventory().WeaponDic.size(), 2u);
    // Unlike the panel answers, this false still comes with an effect, so a false result alone
    // does not tell whether one was shown.
    EXPECT_EQ(hub->effects.size(), 1u);
}

TEST_F(RewardApplicationTest, CommonAmmunitionScalesByEachGunAndOtherKindsAddNothing) {
    Gun& pistol = GunIn(0);
    Gun& sniper = GunIn(2);
    const int pistolBefore = pistol.BulletInventory;
    const int sniperBefore = sniper.BulletInventory;
    // The expected numbers below depend on this shipped value, so a changed table stops the test
    // here instead of failing later with a puzzling count.
    ASSERT_FLOAT_EQ(sniper.WeaponInfo()->BuffAmmoScale, 0.2f);

    RewardInfo common = Reward(RewardType::Ammo, BuffType::None, 12);
    EXPECT_TRUE(Apply(common).result);
    // The pistol receives the count unscaled, while the sniper rifle's 0.2 x 12 = 2.4 is rounded
    // down to 2.
    EXPECT_EQ(pistol.BulletInventory, pistolBefore + 12);
    EXPECT_EQ(sniper.BulletInventory, sniperBefore + 2);  // floor(0.2 x 12)
    EXPECT_EQ(hub->effects.size(), 1u);

    RewardInfo other = common;
    // The first reward kept the default bullet type, which serves both guns. Naming a kind ends
    // that, yet the result stays true although no inventory changes.
    other.BulletType = BulletType::Luger9;
    EXPECT_TRUE(Apply(other).result);
    EXPECT_EQ(pistol.BulletInventory, pistolBefore + 12);
    EXPECT_EQ(sniper.BulletInventory, sniperBefore + 2);
    EXPECT_EQ(hub->effects.size(), 2u) << "the effect shows all the same";
}

TEST_F(RewardApplicationTest, RewardsOfOtherTypesChangeNothingAndGiveFalse) {
    for (RewardType type : {RewardType::Coin, RewardType::Diamond, RewardType::BattleShopRewardProb}) {
        SCOPED_TRACE(static_cast<int>(type));
        const float health = Health().Health;
        // The reward is filled in like a strong MaxHP buff, 50 plus half the maximum, so the
        // health would visibly move if the code looked at BuffType without checking the type
        // first.
        EXPECT_FALSE(Apply(Reward(type, BuffType::MaxHP, 50, 0.5f)).result);
        EXPECT_FALSE(Apply(Reward(type, BuffType::MaxHP, 50, 0.5f), true).result);
        EXPECT_EQ(Health().Health, health);
    }
    // Six applications, three types with and without playback, leave three effects.
    EXPECT_EQ(hub->effects.size(), 3u) << "shown outside playback only";
}

// --- buffs ----------------------------------------------------------------------------------------------

TEST_F(RewardApplicationTest, HealthRewardsScaleFromTheMaximumAndTheEquipment) {
    CharacterHealth& health = Health();
    health.MaxHealth = 10000.0f;
    health.Health = 100.0f;
    // Equipment adds a quarter to recovery: the count 100 becomes 125, and the share 0.1 becomes
    // 0.125 of 10000, which is 1250. Starting at a health of 100 leaves enough room below the
    // maximum that no cap hides the sum.
    world->influences.EquipProperty->RecoverHPFactor = 0.25f;
    EXPECT_TRUE(Apply(Buff(BuffType::RecoverHP, 100, 0.1f)).result);
    // 125 + floor(1.25 x 0.1 x 10000); the maximum stays.
    EXPECT_FLOAT_EQ(health.Health, 100.0f + 125.0f + 1250.0f);
    EXPECT_FLOAT_EQ(health.MaxHealth, 10000.0f);

    // MaxHP takes no equipment bonus: 50 + 0.01 x 10000 = 150, where a quarter more would give
    // 187.5. The current health rises by the same 150, to 1625.
    EXPECT_TRUE(Apply(Buff(BuffType::MaxHP, 50, 0.01f)).result);
    EXPECT_FLOAT_EQ(health.MaxHealth, 10000.0f + 150.0f);
    EXPECT_FLOAT_EQ(health.Health, 1475.0f + 150.0f);
}

TEST_F(RewardApplicationTest, UnlimitedAmmunitionCostsItsShareOfTheHealth) {
    ListenAll();
    StaticDatas::UnlimitedAmmoMaxHPLostFactor = 0.75f;
    // Chosen so that the cost is not a whole number: 101 x 0.75 = 75.75, and rounding the negative
    // amount down gives -76, which leaves 25. Cutting off the fraction would leave 26.
    Health().Health = 101.0f;
    EXPECT_TRUE(Apply(Buff(BuffType::UnlimitedAmmo)).result);
    EXPECT_FLOAT_EQ(Health().Health, 25.0f);  // 101 + floor(-75.75)
    EXPECT_TRUE(Buffs().UnlimitedAmmo);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(RewardApplicationTest, AGamblerPickOpensItsPanelAtItsPrice) {
    ListenAll();
    Health().Health = 90.0f;
    // The negative growth is the price, a share of the current health: 90 - 0.5 x 90 = 45. The
    // count 3 is handed on to the panel and does not touch the health.
    Applied gamble = Apply(Buff(BuffType::DeadlyGambler, 3, -0.5f));
    EXPECT_TRUE(gamble.result);
    EXPECT_TRUE(gamble.gambler);
    EXPECT_FALSE(gamble.chooseSlot || gamble.weaponLevelUp);
    EXPECT_EQ(gamblerCounts, std::vector<int>{3});
    EXPECT_FLOAT_EQ(Health().Health, 45.0f);
}

TEST_F(RewardApplicationTest, ADroneRewardSpawnsAtLeastOneDroneForThePlayer) {
    const struct {
        // A count of 0 still spawns one drone, while 3 spawns three and not four: one is a lower
        // limit, not an extra.
        int count;
        size_t spawned;
    } cases[] = {{0, 1}, {3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // Read again for each case because the drones of the case before stay: 1 after the first,
        // 1 + 3 = 4 after the second.
        const size_t before = world->PlayerDrones.size();
        EXPECT_TRUE(Apply(Buff(BuffType::Drone, c.count, 0.0f, kDroneRecord)).result);
        EXPECT_EQ(world->PlayerDrones.size(), before + c.spawned);
    }
    for (const auto& [id, drone] : world->PlayerDrones) {
        ASSERT_NE(drone.Get(), nullptr);
        EXPECT_EQ(drone->Info->Id, kDroneRecord);
        EXPECT_EQ(drone->Master.Get(), player);
    }
}

TEST_F(RewardApplicationTest, LastingBuffsGoIntoTheBattleRecordWithTheirRefreshes) {
    ListenAll();
    EXPECT_TRUE(Apply(Buff(BuffType::Attack, 7, 0.1f)).result);
    EXPECT_TRUE(Apply(Buff(BuffType::ReloadSpeed, 0, 0.2f)).result);
    EXPECT_TRUE(Apply(Buff(BuffType::Through)).result);
    // Cooldown cuts multiply instead of adding up: two of 0.2 leave 0.8 x 0.8 = 0.64 of the
    // cooldown, so the record holds 0.36 and not 0.4.
    EXPECT_TRUE(Apply(Buff(BuffType::DroneFastCD, 0, 0.2f)).result);
    EXPECT_TRUE(Apply(Buff(BuffType::DroneFastCD, 0, 0.2f)).result);
    // One reward feeds two fields: the count goes into the flat Attack and the growth into
    // AttackFactor.
    EXPECT_EQ(Buffs().Attack, 7);
    EXPECT_FLOAT_EQ(Buffs().AttackFactor, 0.1f);
    EXPECT_FLOAT_EQ(Buffs().ReloadSpeedFactor, 0.2f);
    EXPECT_TRUE(Buffs().Through);
    EXPECT_NEAR(Buffs().DroneReduceCD, 0.36f, 1e-6f);
    // Only two of the five applications raise the refresh event, so both a lost and a superfluous
    // refresh would show here.
    EXPECT_EQ(refreshes, 2);
    // A kind the table has no row for does nothing and takes effect all the same.
    EXPECT_TRUE(Apply(Buff(BuffType::SpeedSlow, 5, 0.5f)).result);
}

// --- playback -------------------------------------------------------------------------------------------

TEST_F(RewardApplicationTest, PlaybackReplaysTheLastingPartsAndSkipsTheOneOffs) {
    CharacterHealth& health = Health();
    // Kept for exact comparisons without a tolerance, since playback is not to write these values
    // at all.
    const float hp = health.Health;
    const float maxHp = health.MaxHealth;
    const float armor = health.MaxArmor;

    // Applied live, this would add 50 and half the maximum. In playback a skipped one-off buff
    // still gives true, so the result does not say whether anything changed.
    Applied maxHpReplay = Apply(Buff(BuffType::MaxHP, 50, 0.5f), true);
    EXPECT_TRUE(maxHpReplay.result);
    EXPECT_FALSE(maxHpReplay.chooseSlot || maxHpReplay.gambler || maxHpReplay.weaponLevelUp);
    EXPECT_EQ(health.Health, hp);
    EXPECT_EQ(health.MaxHealth, maxHp);
    for (BuffType once : {BuffType::Armor, BuffType::RecoverHP, BuffType::UnlimitedAmmo, BuffType::Gambler})
        EXPECT_TRUE(Apply(Buff(once, 50, 0.5f), true).result);
    EXPECT_EQ(health.Health, hp);
    EXPECT_EQ(health.MaxArmor, armor);
    EXPECT_FALSE(Buffs().UnlimitedAmmo);
    const size_t drones = world->PlayerDrones.size();
    EXPECT_TRUE(Apply(Buff(BuffType::Drone, 2, 0.0f, kDroneRecord), true).result);
    EXPECT_EQ(world->PlayerDrones.size(), drones);

    // The live application and the replay each add 0.1. Playback adds to the record rather than
    // setting it, so replaying a reward onto a record that already holds it counts it twice.
    EXPECT_TRUE(Apply(Buff(BuffType::Damage, 0, 0.1f)).result);
    EXPECT_TRUE(Apply(Buff(BuffType::Damage, 0, 0.1f), true).result);
    EXPECT_FLOAT_EQ(Buffs().DamageFactor, 0.2f);
    EXPECT_EQ(hub->effects.size(), 1u) << "no effect in playback";

    // Weapons and ammunition give false in playback, unlike the skipped buffs above, and show no
    // effect either.
    EXPECT_FALSE(Apply(WeaponReward(kRifle), true).result);
    EXPECT_EQ(GunIdIn(1), 0);
    const int bullets = GunIn(0).BulletInventory;
    EXPECT_FALSE(Apply(Reward(RewardType::Ammo, BuffType::None, 30), true).result);
    EXPECT_EQ(GunIn(0).BulletInventory, bullets);
    EXPECT_EQ(hub->effects.size(), 1u);
}

TEST_F(RewardApplicationTest, TheWorldsReplayReattachesThePlayersBuffs) {
    // For these two kinds the WeaponId field carries a buff id: 10036 ends up attached to the
    // player, 10008 in the list of buffs that can be passed on.
    world->ReplayReward(Buff(BuffType::AttachBuff, 0, 0.0f, 10036));
    world->ReplayReward(Buff(BuffType::AddCanAddToOtherBuff, 0, 0.0f, 10008));
    world->ReplayReward(Buff(BuffType::Damage, 0, 0.25f));
    world->ReplayReward(Buff(BuffType::MaxHP, 500, 0.0f));
    const std::vector<int> attached = world->PlayerAttachedBuffIds();
    // Searched for rather than compared as a whole list, because the player may have other buffs
    // attached. The passable list below has to hold 10008 and nothing else.
    EXPECT_NE(std::find(attached.begin(), attached.end(), 10036), attached.end());
    EXPECT_EQ(world->PlayerPassableBuffIds(), std::vector<int>{10008});
    EXPECT_FLOAT_EQ(Buffs().DamageFactor, 0.25f);
    EXPECT_TRUE(hub->effects.empty());
}

// --- the effect ------------------------------------------------------------------------------------------

TEST_F(RewardApplicationTest, TheEffectShowsAtThePlayersPointForItsLife) {
    EXPECT_TRUE(Apply(Buff(BuffType::Protect)).result);
    ASSERT_EQ(hub->effects.size(), 1u);
    engine::Node* effect = hub->effects[0].Get();
    ASSERT_NE(effect, nullptr);
    Step(2);
    engine::Node* point = player->EffectPoint("ef_00");
    ASSERT_NE(point, nullptr);
    EXPECT_TRUE(effect->ActiveSelf());
    // The effect is measured two frames after it was shown, so the tolerance leaves room for the
    // point having moved in between.
    EXPECT_LT(glm::length(effect->Position() - point->Position()), 0.05f) << "shown where the point was";
    // Slightly longer than the effect's life of 2 seconds, so the check does not depend on the
    // exact frame of its return.
    RunFor(2.1f);
    EXPECT_FALSE(GamePoolManager::Instance().IsSpawned(effect)) << "back in its pool after its life";
}

TEST_F(RewardApplicationTest, AnEffectThatCannotBeShownIsSkippedWithAWarningAndTheRewardStands) {
    {
        engine::LogCapture log;
        // There is no template at this path, so the effect fails at loading. The warning has to
        // name the path, and the buff has to be in the record all the same.
        EXPECT_TRUE(
            Apply(Reward(RewardType::Buff, BuffType::Damage, 0, 0.1f, 0, "Effects/NoSuchReward")).result);
        EXPECT_TRUE(log.Contains("Effects/NoSuchReward", engine::LogLevel::Warning));
        EXPECT_FLOAT_EQ(Buffs().DamageFactor, 0.1f);
    }
    {
        // A pool at its cap gives none.
        auto pool = std::make_unique<PrefabPool>(engine::TemplateLibrary::Load(kEffect));
        // Here the template loads and it is the instance that is refused, because the limit is 0.
        // The block above used another path, so this test has not yet spawned from kEffect and the
        // capped pool is the one the reward meets.
        pool->preloadAmount = 0;
        pool->limitInstances = true;
        pool->limitAmount = 0;
        pool->limitFIFO = false;
        GamePoolManager::Instance().entityPool()->CreatePrefabPool(std::move(pool));
        engine::LogCapture log;
        EXPECT_TRUE(Apply(Buff(BuffType::Damage, 0, 0.1f)).result);
        EXPECT_TRUE(log.Contains(kEffect, engine::LogLevel::Warning));
        // 0.1 from the block above plus 0.1 from this one: both rewards count although neither
        // effect was shown.
        EXPECT_FLOAT_EQ(Buffs().DamageFactor, 0.2f);
        EXPECT_TRUE(hub->effects.empty());
    }
}

// --- shipped rewards ------------------------------------------------------------------------------------

/// The rewards of a shipped level-up table.
std::vector<RewardInfo> ShippedRewards(const char* table) {
    // Reads the table straight from the source tree. If the file is missing the parser throws,
    // which fails the test instead of passing on an empty list.
    std::ifstream file(std::string(REDOUBT_SOURCE_DIR) + "/assets/Datas/" + table + ".json");
    const nlohmann::ordered_json rows = nlohmann::ordered_json::parse(file);
    std::vector<RewardInfo> rewards;
    for (const auto& row : rows) rewards.push_back(row.get<RewardInfo>());
    return rewards;
}

/// The prop placed by the first running buff of the player that placed one.
engine::Node* PlacedProp(const ActorBuffManager& buffs) {
    // The first match in list order wins, and null entries are skipped. A caller that wants a new
    // prop has to remove the earlier placing buffs first, or it gets the old prop again.
    for (const auto& buff : buffs.RunningBuffs())
        if (engine::Node* slave = buff ? buff->SummonBuffSlave.Get() : nullptr) return slave;
    return nullptr;
}

TEST_F(RewardApplicationTest, ShippedRewardsReachTheLandmineAndTheDisguiseBoxInBothTables) {
    // Both tables run on the same player in the same world, so each pass has to clear its buffs
    // before the next one begins.
    for (const char* table : {"LevelUpRewardInfo_A", "LevelUpRewardInfo_B"}) {
        SCOPED_TRACE(table);
        // mines and box point into this vector, which is const and outlives their use within the
        // pass.
        const std::vector<RewardInfo> rewards = ShippedRewards(table);
        const RewardInfo* mines = nullptr;
        const RewardInfo* box = nullptr;
        for (const RewardInfo& reward : rewards) {
            // A reward with no probability does not count as reachable, so finding the id in the
            // table alone is not enough.
            if (reward.Type != RewardType::Buff || reward.Prob <= 0.0f) continue;
            if (reward.BuffType == BuffType::AttachBuff && reward.WeaponId == 10036) mines = &reward;
            if (reward.BuffType == BuffType::ActiveSkill) {
                auto skill = GameDataManager::ActiveSkillInfoDic.find(reward.WeaponId);
                // The box is recognised by the buff its skill applies, not by the skill's id, so
                // the skill may be renumbered without breaking the test.
                if (skill != GameDataManager::ActiveSkillInfoDic.end() && skill->second &&
                    skill->second->BuffIds == std::vector<int>{10035})
                    box = &reward;
            }
        }
        ASSERT_NE(mines, nullptr);
        ASSERT_NE(box, nullptr);
        ActorBuffManager& buffs = *player->ActorBuffManager;
        engine::LogCapture log;

        // The attach: a kill of the player's places a mine where the enemy fell.
        EXPECT_TRUE(Apply(*mines).result);
        // No enemy is spawned: the test raises the kill event itself, with the hit position as the
        // place of the fall.
        Hit kill;
        kill.Position = glm::vec3(3.0f, 0.0f, 4.0f);
        buffs.TriggerBuff(BuffTriggerEvent::OnKillOther, {}, player->GetNode(), kill, true);
        engine::Node* mine = PlacedProp(buffs);
        ASSERT_NE(mine, nullptr);
        EXPECT_NE(mine->GetComponent<PropLandmine>(), nullptr);
        // Iterates over copies, because removing a buff changes the manager's own lists. With the
        // mine's running buff gone, PlacedProp can find the box below, and detaching ends the
        // reaction to kills.
        for (auto running = buffs.RunningBuffs(); const auto& buff : running) buffs.RemoveBuff(buff);
        for (auto attached = buffs.AttachedBuffs(); const auto& buff : attached)
            buffs.DeattachBuffFromActor(buff);

        // The skill: its use hides the player in the box.
        EXPECT_TRUE(Apply(*box).result);
        CharacterActiveSkill& skill = *player->ActiveSkillController.Get();
        // Applying the reward must already have equipped the skill; UseSkill below relies on it.
        ASSERT_NE(skill.CachedActiveSkillInfo, nullptr);
        EXPECT_EQ(skill.CachedActiveSkillInfo->Id, box->WeaponId);
        skill.UseSkill();
        engine::Node* disguise = PlacedProp(buffs);
        ASSERT_NE(disguise, nullptr);
        EXPECT_NE(disguise->GetComponent<PropDisguiseBox>(), nullptr);
        for (auto running = buffs.RunningBuffs(); const auto& buff : running) buffs.RemoveBuff(buff);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
        RunFor(3.1f);  // a mine again only after its interval
    }
}

}  // namespace
}  // namespace game::test
