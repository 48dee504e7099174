// The intervention rules with the shipped tables and a spawned player: which tables each moment clears,
// the per-battle use counters (across two real battles), every condition kind, the offer and enemy
// weight effects with the final offer weights, the new-weapon favour and its save, silent rewards, and
// rules fed out-of-range kinds and ids.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/AllocationCount.h"
#include "engine/nav/NavMesh.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/store/SettingsStore.h"
#include "engine/template/SceneLoader.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/CharacterInventory.h"
#include "game/combat/Gun.h"
#include "game/combat/SuperFireHandler.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/core/audio/AudioManager.h"
#include "game/data/BattleIntervene.h"
#include "game/data/BigMapInfo.h"
#include "game/data/EquipInfluenceData.h"
#include "game/data/GameDataManager.h"
#include "game/data/RewardInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/WeaponInfo.h"
#include "game/data/profile/UserData.h"
#include "game/menu/GameMenu.h"
#include "game/world/BattleManager.h"
#include "game/world/EnemySpawner.h"
#include "game/world/GameWorld.h"
#include "game/world/ZoneTemplateInfo.h"
#include "tests/game/BattleState.h"
#include "tests/game/ScratchApp.h"
#include "tests/game/world/ShippedWorld.h"

namespace game::test {
namespace {

using Trigger = InterveneTriggerType;

// kProbeActor + 1 serves as a second, separate entry when two rules must be told apart.
constexpr int kProbeActor = 7;  // the enemy entry a probe rule writes when its condition holds
constexpr int kPrecise = 1001;  // light slot
constexpr int kRifle = 1021;    // middle slot
constexpr int kSniper = 1061;   // heavy slot
constexpr int kBuff = 90001;    // test rewards, Prob 10
// Added in SetUp with Prob 1 and Star 3, so the three-star multiplier can be tested apart from
// kBuff.
constexpr int kThreeStar = 90002;
// An id without a reward record. An effect may still name it and gets an accumulated entry, but it
// has no base weight. Its negative stands in for an unknown actor id.
constexpr int kMissingReward = 999999;

// Which arguments matter depends on the kind: counts read count, the reward, slot and talent kinds
// also read id, the area kinds read text, and the slot-weapon and talent kinds read params as a
// list of ids.
Condition Cond(Trigger kind, CompareType compare, float count, int id = 0, std::string text = "",
               std::vector<int> params = {}) {
    Condition c;
    c.CompleteType = kind;
    c.CompareType = compare;
    c.CompareCount = count;
    c.CompareId = id;
    c.CompareStr = std::move(text);
    c.CompareParams = std::move(params);
    return c;
}

// An assign of -1 means unset. Zero is a real assignment that gives the reward the weight 0, so it
// cannot serve as the default.
InterveneReward Offer(int rewardId, float multiply, float plus = 0.0f, float assign = -1.0f) {
    return {RewardType::BattleShopRewardProb, rewardId, multiply, plus, assign, -1};
}

// The argument order differs from Offer: assignment and cap come first here, the multiplier last.
// Both assign and cap use -1 for unset, and the addend is fixed at 0.
InterveneReward Enemy(int actorId, float assign = -1.0f, int cap = -1, float multiply = 0.0f) {
    return {RewardType::EnemySpawnProb, actorId, multiply, 0.0f, assign, cap};
}

/// The shipped tables and profile, a battle world and its spawned player with a gun in each slot; the
/// rule table starts empty.
class InterventionTest : public ::testing::Test {
protected:
    // The order matters: component types are registered before any node is built, and the
    // profile's weapons are written before SpawnPlayer so that the player gets a gun in each of
    // the three slots. Profile fields that conditions measure are reset here, because they are
    // static and outlive a single test.
    void SetUp() override {
        GameplayComponentTypes::Register();
        GameDataManager::Clear();
        GameDataManager::LoadStaticDatas();
        UserData::LoadUserData();
        UserData::SelectedActorId = 101;
        UserData::CharacterInventorys.clear();
        UserData::CharacterInventorys[0] = kPrecise;
        UserData::CharacterInventorys[1] = kRifle;
        UserData::CharacterInventorys[2] = kSniper;
        UserData::NewWeaponNoBattleIds.clear();
        UserData::TalentLevelDic.clear();
        UserData::ContinuousDeathTimes = 0;
        // The hub is a global; the old one is kept so that TearDown can put it back.
        previousHub = BattleManager::Current;
        BattleManager::Current = std::make_shared<BattleManager>();
        menu = SetBattleRunning(true);
        menu->CurrentSubLevel = 0;
        engine::Node::Create("AudioManager")->AddComponent<AudioManager>();
        world = engine::Node::Create("World")->AddComponent<GameWorld>();
        Step();  // the world's start: the pools and the influence records
        // A fatal failure here makes gtest skip the test body, so the tests can use player without
        // checking it for null.
        ASSERT_TRUE(world->SpawnPlayer(false));
        player = world->CurrentPlayer.Get();
        ASSERT_NE(player, nullptr);
        // The table is replaced by a present but empty one, which lets Rule() append through the
        // pointer. Tests that want the shipped rules reset it and load the static data again.
        GameDataManager::BattleInterveneDatas = DataTable<BattleIntervene>{};
        AddReward(kBuff, 10.0f, RewardType::Buff, 1);
        AddReward(kThreeStar, 1.0f, RewardType::Buff, 3);
    }
    // The audio sources are cleaned up while the app still exists, then the app goes, and after
    // that the globals the test changed are restored. The raw menu, world and player pointers must
    // not be used once the app is reset.
    void TearDown() override {
        AudioManager::CleanupAudioSources();
        scratch.app.reset();
        engine::TemplateLibrary::Clear();
        BattleManager::Current = previousHub;
        IBattleWorld::Current = nullptr;
        EventDispatcher::Cleanup();
        UserData::CharacterInventorys.clear();
        UserData::NewWeaponNoBattleIds.clear();
        UserData::TalentLevelDic.clear();
        UserData::ContinuousDeathTimes = 0;
        GameDataManager::Clear();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scratch.app->Step();
    }

    // An existing entry with the same id is replaced; the other rewards in the table stay as they
    // are.
    static void AddReward(int id, float prob, RewardType type, int star) {
        auto reward = std::make_shared<RewardInfo>();
        reward->Id = id;
        reward->Prob = prob;
        reward->Type = type;
        reward->Star = star;
        GameDataManager::LevelUpRewardDic[id] = reward;
    }
    /// Appends a rule to the table.
    std::shared_ptr<BattleIntervene> Rule(AcceptType moment, std::vector<Condition> conditions,
                                          std::vector<InterveneReward> effects, int times = 0) {
        // Ids run upward from 1 within a test, because gtest builds a new fixture for each one.
        // The world counts uses per id, so a fresh id means a fresh counter, and tests can look up
        // at(1) and at(2) in the order the rules were added. The returned pointer shares the
        // record in the table.
        auto rule = std::make_shared<BattleIntervene>();
        rule->Id = ++lastRuleId;
        rule->AcceptType = moment;
        rule->Conditions = std::move(conditions);
        rule->InterveneRewards = std::move(effects);
        rule->InterveneTimes = times;
        GameDataManager::BattleInterveneDatas->push_back(rule);
        return rule;
    }
    /// Whether a rule of that one condition fires now.
    bool Holds(const Condition& condition) {
        // Any rules added before are dropped. The moment is WaveEnemySpawn because its evaluation
        // empties the enemy table first, so a probe entry left by an earlier call cannot be taken
        // for a new hit. The probe's entry afterwards means that the condition held.
        GameDataManager::BattleInterveneDatas->clear();
        Rule(AcceptType::WaveEnemySpawn, {condition}, {Enemy(kProbeActor, 1.0f)});
        world->RefreshBattleShopRewardProb(AcceptType::WaveEnemySpawn);
        return world->OverrideEnemySpawnProbInfoDic.contains(kProbeActor);
    }
    // Gives null both for a slot without an entry and for an entry whose weapon is not a Gun.
    Gun* SlotGun(int slot) const {
        auto found = player->Inventory->WeaponDic.find(slot);
        return found == player->Inventory->WeaponDic.end() ? nullptr
                                                           : dynamic_cast<Gun*>(found->second.Gun());
    }
    /// Fills a gun to that share of what it can hold (magazine and reserve together).
    void FillTo(int slot, float share) {
        // The magazine is filled first and the rest goes into the reserve. The count is cut to a
        // whole number, so the real share can lie slightly below the requested one: with room for
        // 155 bullets, 0.1 gives 15, and a magazine of 30 would take them all and leave the
        // reserve at 0.
        Gun* gun = SlotGun(slot);
        ASSERT_NE(gun, nullptr);
        const int most = gun->GetMaxInventory() + gun->MagazineSize;
        const int held = static_cast<int>(share * static_cast<float>(most));
        gun->LoadedBullets = std::min(held, gun->MagazineSize);
        gun->BulletInventory = held - gun->LoadedBullets;
    }
    /// Gives the gun a copy of its weapon record changed by edit.
    void EditRecord(int slot, const std::function<void(WeaponInfo&)>& edit) {
        Gun* gun = SlotGun(slot);
        ASSERT_NE(gun, nullptr);
        // The gun gets its own copy, so whatever else holds the present record does not see the
        // edit.
        auto copy = std::make_shared<WeaponInfo>(*gun->WeaponInfo());
        edit(*copy);
        gun->SetWeaponInfo(copy);
    }
    float FinalWeight(int rewardId) const {
        // -100 marks a reward without a final weight. Final weights are clamped at 0, so the
        // marker cannot be mistaken for one.
        auto found = world->OverrideBattleShopRewardProbDic.find(rewardId);
        return found == world->OverrideBattleShopRewardProbDic.end() ? -100.0f : found->second;
    }
    /// The profile's death count as the store holds it: a sentinel changed in memory only shows there
    /// after a save.
    static int StoredDeaths() { return UserData::Store().GetInt(Texts::PPKey_ContinuousDeathTimes, -1); }

    ScratchApp scratch;
    std::shared_ptr<BattleManager> previousHub;
    GameMenu* menu = nullptr;
    GameWorld* world = nullptr;
    Actor* player = nullptr;
    // Clearing the rule table does not reset this, so an id is not used twice within a test.
    int lastRuleId = 0;
};

// --- moments, clearing and use counters -----------------------------------------------------------------

TEST_F(InterventionTest, EachMomentClearsOnlyItsOwnTablesAndRunsOnlyItsOwnRules) {
    // These two get the ids 1 and 2, which the counter checks at the end rely on.
    Rule(AcceptType::OnStartPlay, {}, {Offer(kBuff, 1.0f), Enemy(kProbeActor, 2.0f)});
    Rule(AcceptType::OnRelive, {}, {Enemy(kProbeActor + 1, 3.0f)});
    world->RefreshBattleShopRewardProb(AcceptType::OnStartPlay);
    EXPECT_TRUE(world->OverrideBattleShopRewardProbInfoDic.contains(kBuff));
    EXPECT_TRUE(world->OverrideBattleShopRewardProbDic.empty())
        << "only the offer evaluation makes final weights";
    EXPECT_FALSE(world->OverrideEnemySpawnProbInfoDic.contains(kProbeActor + 1)) << "not an OnRelive moment";

    // An offer draw starts afresh: the start's offer effects never reach it; the enemy table stays.
    world->RefreshBattleShopRewardProb(AcceptType::ShowSkill);
    EXPECT_TRUE(world->OverrideBattleShopRewardProbInfoDic.empty());
    EXPECT_TRUE(world->OverrideEnemySpawnProbInfoDic.contains(kProbeActor));

    // A relive adds to the enemy table; the next wave's evaluation empties it.
    world->RefreshBattleShopRewardProb(AcceptType::OnRelive);
    // The entry from the start is still there, since a relive adds to the enemy table without
    // emptying it.
    EXPECT_TRUE(world->OverrideEnemySpawnProbInfoDic.contains(kProbeActor));
    EXPECT_EQ(world->OverrideEnemySpawnProbInfoDic.at(kProbeActor + 1).AssignFactor, 3.0f);
    world->RefreshBattleShopRewardProb(AcceptType::WaveEnemySpawn);
    EXPECT_TRUE(world->OverrideEnemySpawnProbInfoDic.empty());
    // Four evaluations have run, one for each moment, and each rule was counted at its own moment
    // alone.
    EXPECT_EQ(world->InterveneTimesDic.at(1), 1);
    EXPECT_EQ(world->InterveneTimesDic.at(2), 1);
}

TEST_F(InterventionTest, UseCountersLimitFiringsAndCountOnlyRulesThatHeld) {
    // The last argument is the use limit: 1 and 2 are limits, 0 means no limit. The fourth rule
    // needs more than 5 relives and the player has none, so it never holds.
    const auto once = Rule(AcceptType::ShowSkill, {}, {Offer(kBuff, 1.0f)}, 1);
    const auto twice = Rule(AcceptType::ShowSkill, {}, {Offer(kThreeStar, 1.0f)}, 2);
    const auto always = Rule(AcceptType::ShowSkill, {}, {Offer(kMissingReward, 1.0f)}, 0);
    const auto never = Rule(AcceptType::ShowSkill, {Cond(Trigger::ReliveTimes, CompareType::Greater, 5)},
                            {Offer(kMissingReward + 1, 1.0f)}, -1);
    std::vector<int> fired;
    for (int round = 0; round < 4; ++round) {
        world->RefreshBattleShopRewardProb(AcceptType::ShowSkill);
        // Each rule that fired sets one decimal digit: hundreds for the first, tens for the
        // second, units for the unlimited one. The offer table is emptied at each draw, so the
        // digits describe this round alone.
        fired.push_back(world->OverrideBattleShopRewardProbInfoDic.contains(kBuff) * 100 +
                        world->OverrideBattleShopRewardProbInfoDic.contains(kThreeStar) * 10 +
                        world->OverrideBattleShopRewardProbInfoDic.contains(kMissingReward));
    }
    // Round one fires all three (111), round two has used up the first rule (11), and from round
    // three only the unlimited rule is left (1).
    EXPECT_EQ(fired, (std::vector<int>{111, 11, 1, 1}));
    EXPECT_EQ(world->InterveneTimesDic.at(once->Id), 1);
    EXPECT_EQ(world->InterveneTimesDic.at(twice->Id), 2);
    EXPECT_EQ(world->InterveneTimesDic.at(always->Id), 4);
    // A rule whose conditions fail gets no counter entry at all, not an entry of 0.
    EXPECT_FALSE(world->InterveneTimesDic.contains(never->Id));
}

TEST_F(InterventionTest, WithoutAPlayerAnEvaluationOnlyClearsItsTables) {
    Rule(AcceptType::ShowSkill, {}, {Offer(kBuff, 1.0f)});
    Rule(AcceptType::OnRelive, {}, {Enemy(kProbeActor, 1.0f)});
    // Both offer tables are filled by hand, so finding them empty later means the evaluation
    // cleared them.
    world->OverrideBattleShopRewardProbInfoDic[kBuff].PlusFactor = 1.0f;
    world->OverrideBattleShopRewardProbDic[kBuff] = 11.0f;
    // Neither rule has a condition, so both would fire if a player were there. The empty counters
    // show that evaluation stops before it reaches them.
    world->CurrentPlayer = nullptr;
    world->RefreshBattleShopRewardProb(AcceptType::ShowSkill);
    world->RefreshBattleShopRewardProb(AcceptType::OnRelive);
    EXPECT_TRUE(world->OverrideBattleShopRewardProbInfoDic.empty());
    EXPECT_TRUE(world->OverrideBattleShopRewardProbDic.empty());
    EXPECT_TRUE(world->OverrideEnemySpawnProbInfoDic.empty());
    EXPECT_TRUE(world->InterveneTimesDic.empty());
}

// --- conditions ----------------------------------------------------------------------------------------

TEST_F(InterventionTest, ConditionsMeasureTheBattleTheMenuAndTheProfile) {
    // From here on the state behind the measures is set by hand. The expected values in the case
    // table below come from these assignments.
    auto map = std::make_shared<BigMapInfo>();
    map->Id = 1001;
    menu->CurrentBigMapInfo = map;
    menu->CurrentSubLevel = 4;
    world->SelectedWeaponTimes = 2;
    world->ReliveTimes = 1;
    world->SelectedRewardCountDic[kBuff] = 3;
    world->BattleShopVideoBuyTimes = 5;
    world->HitByExplosiveEnemyTimes = 6;
    world->BattleShopBuyTimes = 7;
    world->DroneCount = 2;
    UserData::ContinuousDeathTimes = 3;
    UserData::NewWeaponNoBattleIds = {1022, 1071};
    struct Case {
        const char* what;
        Condition condition;
        bool holds;
    };
    // The measure stands on the left of the comparison: wave 4 Greater 3 holds. The rows from the
    // wave remainder of three to the negative kind hold even with comparisons that no real count
    // would meet, such as more than 1e9 head shots. An unknown comparison is the reverse: it fails
    // although the wave really is 4.
    const Case cases[] = {
        {"full health", Cond(Trigger::HpPercent, CompareType::Equal, 1.0f), true},
        {"health below 30 %", Cond(Trigger::HpPercent, CompareType::Lesser, 0.3f), false},
        {"health value", Cond(Trigger::HpAbsoluteValue, CompareType::Equal, player->Health()), true},
        {"map id", Cond(Trigger::CurrentBigMapId, CompareType::Equal, 1001), true},
        {"other map id", Cond(Trigger::CurrentBigMapId, CompareType::Equal, 1002), false},
        {"wave, 0-based", Cond(Trigger::CurrentWave, CompareType::Equal, 4), true},
        {"measure on the left", Cond(Trigger::CurrentWave, CompareType::Greater, 3), true},
        {"weapon rewards", Cond(Trigger::SelectedWeaponTimes, CompareType::EGreater, 2), true},
        {"relives", Cond(Trigger::ReliveTimes, CompareType::NotEqual, 1), false},
        {"one reward's picks", Cond(Trigger::SelectedSkillOneIdTimes, CompareType::Equal, 3, kBuff), true},
        {"a reward never picked", Cond(Trigger::SelectedSkillOneIdTimes, CompareType::Equal, 0, kThreeStar),
         true},
        {"video buys", Cond(Trigger::BattleShopVideoTimes, CompareType::ELesser, 5), true},
        {"deaths in a row", Cond(Trigger::ContinuousDeathTimes, CompareType::EGreater, 3), true},
        {"explosive hits", Cond(Trigger::HitByExplosiveEnemyTimes, CompareType::Lesser, 6), false},
        {"shop buys", Cond(Trigger::BattleShopBuyTimes, CompareType::Equal, 7), true},
        {"new weapons", Cond(Trigger::NewWeaponNoBattleCount, CompareType::Equal, 2), true},
        {"drones", Cond(Trigger::DroneCount, CompareType::Greater, 2), false},
        {"wave remainder of three", Cond(Trigger::PassWaveRemainderOfThree, CompareType::Equal, -1), true},
        {"no health lost", Cond(Trigger::NoHpLostWaveRemainderOfTen, CompareType::Lesser, -1), true},
        {"head shots", Cond(Trigger::GrandTotalHeadShotNumber, CompareType::Greater, 1e9f), true},
        {"an unknown kind", Cond(static_cast<Trigger>(23), CompareType::Equal, -1), true},
        {"a negative kind", Cond(static_cast<Trigger>(-1), CompareType::Equal, -1), true},
        {"an unknown comparison", Cond(Trigger::CurrentWave, static_cast<CompareType>(6), 4), false},
    };
    // Holds() rebuilds the rule table on each pass. The last row must stay a false one: its
    // evaluation leaves the enemy table empty, and the OnRelive check after the loop does not
    // clear that table, so a leftover probe entry would make it fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Holds(c.condition), c.holds);
    }
    // A rule holds only when every condition does; no condition at all holds.
    GameDataManager::BattleInterveneDatas->clear();
    // The first condition is met (wave 4) and the second is not (2 drones, not 0), so the rule as
    // a whole must fail.
    Rule(
        AcceptType::OnRelive,
        {Cond(Trigger::CurrentWave, CompareType::Equal, 4), Cond(Trigger::DroneCount, CompareType::Equal, 0)},
        {Enemy(kProbeActor, 1.0f)});
    Rule(AcceptType::OnRelive, {}, {Enemy(kProbeActor + 1, 1.0f)});
    world->RefreshBattleShopRewardProb(AcceptType::OnRelive);
    EXPECT_FALSE(world->OverrideEnemySpawnProbInfoDic.contains(kProbeActor));
    EXPECT_TRUE(world->OverrideEnemySpawnProbInfoDic.contains(kProbeActor + 1));
}

TEST_F(InterventionTest, AmmunitionConditionsCountLimitedGunsOnly) {
    // The low gun sits in one slot and the others are nearly full, which shows that a single gun
    // meeting the comparison is enough.
    FillTo(0, 0.1f);
    FillTo(1, 0.9f);
    FillTo(2, 0.9f);
    EXPECT_TRUE(Holds(Cond(Trigger::AnyWeaponAmmoPercent, CompareType::Lesser, 0.2f))) << "one gun at 10 %";
    EXPECT_FALSE(Holds(Cond(Trigger::AnyWeaponAmmoPercent, CompareType::Greater, 0.95f)));
    FillTo(0, 0.9f);
    EXPECT_FALSE(Holds(Cond(Trigger::AnyWeaponAmmoPercent, CompareType::Lesser, 0.2f))) << "all at 90 %";

    // The sum counts magazine and reserve of all three guns. These are small whole numbers, which
    // a float holds exactly, so comparing with Equal works.
    int total = 0;
    for (int slot = 0; slot < 3; ++slot)
        total += SlotGun(slot)->LoadedBullets + SlotGun(slot)->BulletInventory;
    EXPECT_TRUE(Holds(Cond(Trigger::AllWeaponAmmo, CompareType::Equal, static_cast<float>(total))));

    // An unlimited gun is left out of the sum and the shares.
    EditRecord(2, [](WeaponInfo& w) { w.UnlimitedAmmo = true; });
    // The unlimited gun now holds nothing. If its share were measured it would be 0 and would meet
    // Lesser 0.2, so the false result below shows that it is skipped.
    FillTo(2, 0.0f);
    FillTo(0, 0.5f);
    FillTo(1, 0.5f);
    const int sum = SlotGun(0)->LoadedBullets + SlotGun(0)->BulletInventory + SlotGun(1)->LoadedBullets +
                    SlotGun(1)->BulletInventory;
    EXPECT_TRUE(Holds(Cond(Trigger::AllWeaponAmmo, CompareType::Equal, static_cast<float>(sum))));
    EXPECT_FALSE(Holds(Cond(Trigger::AnyWeaponAmmoPercent, CompareType::Lesser, 0.2f)));

    // Only unlimited guns: both kinds are false whatever the comparison says.
    EditRecord(0, [](WeaponInfo& w) { w.UnlimitedAmmo = true; });
    EditRecord(1, [](WeaponInfo& w) { w.UnlimitedAmmo = true; });
    // A sum of 0 would satisfy EGreater -1, so false means there was no gun to measure rather than
    // a sum of 0. The NotEqual check works the same way, since any real share differs from 123.
    EXPECT_FALSE(Holds(Cond(Trigger::AllWeaponAmmo, CompareType::EGreater, -1.0f)));
    EXPECT_FALSE(Holds(Cond(Trigger::AnyWeaponAmmoPercent, CompareType::NotEqual, 123.0f)));

    // A limited gun that can hold nothing has no share: it is skipped, not divided by zero.
    EditRecord(1, [](WeaponInfo& w) {
        w.UnlimitedAmmo = false;
        w.BulletInventory = 0;
    });
    // The magazine size lives on the gun and the reserve limit is taken through its record, so
    // both have to be brought to 0 before the capacity is 0. The assertion checks that, because
    // the case means nothing with any capacity left.
    Gun* empty = SlotGun(1);
    empty->MagazineSize = 0;
    empty->LoadedBullets = 0;
    empty->BulletInventory = 0;
    ASSERT_EQ(empty->GetMaxInventory() + empty->MagazineSize, 0);
    // Any share other than one half would satisfy NotEqual, and so would the NaN that 0 / 0
    // yields, so false means that the gun was skipped.
    EXPECT_FALSE(Holds(Cond(Trigger::AnyWeaponAmmoPercent, CompareType::NotEqual, 0.5f)));
    // The other two guns are still unlimited. One limited gun, even an empty one, is enough to
    // make the sum measurable, unlike the case above with unlimited guns alone.
    EXPECT_TRUE(Holds(Cond(Trigger::AllWeaponAmmo, CompareType::Equal, 0.0f))) << "the sum still counts it";
}

TEST_F(InterventionTest, SlotConditionsSeeTheGunsInTheSlots) {
    // One match in the id list is enough: no slot holds 9999, but slot 1 holds kRifle. The list
    // decides, so the count of 0 plays no part.
    EXPECT_TRUE(Holds(Cond(Trigger::AnySlotWeaponId, CompareType::NotEqual, 0, 0, "", {9999, kRifle})));
    EXPECT_FALSE(Holds(Cond(Trigger::AnySlotWeaponId, CompareType::Equal, 0, 0, "", {9999})));
    // An empty list matches no weapon.
    EXPECT_FALSE(Holds(Cond(Trigger::AnySlotWeaponId, CompareType::Equal, 0, 0, "", {})));
    // The slot number is passed as the condition's id. Slot 2 holds the heavy gun, so it is not
    // empty.
    EXPECT_FALSE(Holds(Cond(Trigger::EmptySlotId, CompareType::Equal, 0, 2)));
    EXPECT_TRUE(Holds(Cond(Trigger::EmptySlotId, CompareType::Equal, 0, 5))) << "no such slot";
    // A slot entry whose weapon has no gun is an empty slot, and holds no weapon id.
    player->Inventory->WeaponDic[2] = WeaponDescription::Default();
    EXPECT_TRUE(Holds(Cond(Trigger::EmptySlotId, CompareType::Equal, 0, 2)));
    EXPECT_FALSE(Holds(Cond(Trigger::AnySlotWeaponId, CompareType::Equal, 0, 0, "", {kSniper})));
}

TEST_F(InterventionTest, TalentConditionComparesOwnedLevelsStrictly) {
    // The condition's id names the talent itself and the parameter list names the talents it is
    // measured against. Without a list, owning the talent is enough.
    const Condition alone = Cond(Trigger::TalentLevelMoreThanOthers, CompareType::Equal, 0, 10);
    const Condition overOthers =
        Cond(Trigger::TalentLevelMoreThanOthers, CompareType::Lesser, 0, 10, "", {11, 12});
    EXPECT_FALSE(Holds(alone)) << "talent not owned";
    // An entry with level 0 counts as owned; what made the condition false before was the missing
    // entry, not the level.
    UserData::TalentLevelDic[10] = 0;
    EXPECT_TRUE(Holds(alone)) << "owned at level 0";
    EXPECT_FALSE(Holds(overOthers)) << "0 is not more than a missing talent's 0";
    UserData::TalentLevelDic[10] = 3;
    UserData::TalentLevelDic[11] = 2;
    // Both others must be beaten: 3 against 2 for talent 11, and 3 against 0 for talent 12, which
    // is not owned.
    EXPECT_TRUE(Holds(overOthers));
    UserData::TalentLevelDic[12] = 3;
    EXPECT_FALSE(Holds(overOthers)) << "equal is not more";
}

TEST_F(InterventionTest, AreaConditionsCompareTheCurrentZonesAreaNameForEqualityOnly) {
    auto zone = [](const std::string& name) {
        auto info = std::make_shared<ZoneTemplateInfo>();
        info->AFName = name;
        return info;
    };
    // StartZone indexes this list from 0, so 1 selects A2F1_2. The area name is the part before
    // the F, here A2.
    world->CurrentTemplateInfos = {zone("A1F1_1"), zone("A2F1_2"), zone("Boss_3")};
    world->StartZone = 1;
    EXPECT_TRUE(Holds(Cond(Trigger::AreaNameA, CompareType::Equal, 0, 0, "A2")));
    EXPECT_FALSE(Holds(Cond(Trigger::AreaNameA, CompareType::Equal, 0, 0, "A1")));
    // A2 does differ from A1, yet the condition is false, because the text kinds accept no
    // comparison but Equal.
    EXPECT_FALSE(Holds(Cond(Trigger::AreaNameA, CompareType::NotEqual, 0, 0, "A1"))) << "texts: Equal only";
    // The count of 7 and the id of 10 have no effect here. The kind is treated as the area kind,
    // and only the text A2 decides.
    EXPECT_TRUE(Holds(Cond(Trigger::TalentLevel, CompareType::Equal, 7, 10, "A2"))) << "15 is read as 16";
    // StartZone still points at A2F1_2; the flag overrides the zone's own area name.
    world->IsInReplacedSmallBossArea = true;
    EXPECT_TRUE(Holds(Cond(Trigger::AreaNameA, CompareType::Equal, 0, 0, "A1"))) << "the replacement area";
    world->IsInReplacedSmallBossArea = false;
    world->StartZone = 2;
    EXPECT_FALSE(Holds(Cond(Trigger::AreaNameA, CompareType::Equal, 0, 0, ""))) << "no F, no area name";
    // A zone name without an F does not match as a whole either.
    EXPECT_FALSE(Holds(Cond(Trigger::TalentLevel, CompareType::Equal, 0, 0, "Boss_3")));
    // The list has three zones, so 3 is one past the last index. The condition must simply fail
    // there.
    world->StartZone = 3;
    EXPECT_FALSE(Holds(Cond(Trigger::AreaNameA, CompareType::Equal, 0, 0, "A1"))) << "no such zone";
}

// --- effects -------------------------------------------------------------------------------------------

TEST_F(InterventionTest, OfferEffectsAccumulateAndBecomeFinalWeightsNeverBelowZero) {
    struct Case {
        const char* what;
        std::vector<std::vector<InterveneReward>> rules;  // one rule per list, in order
        int rewardId;
        float weight;
    };
    // Without an assignment the weight is Prob x (1 + multipliers) + addends, clamped at 0. The
    // first row gives 10 x (1 + 1) + 2 = 22, the second 10 x (1 + 0.5 + 0.5) + 1 = 21, and the
    // clamped one 10 x (1 - 2) = -10, which becomes 0. A set assignment replaces the whole result,
    // and of several the largest wins. A reward without a record gets a final weight only through
    // an assignment.
    const Case cases[] = {
        {"multiplier and addend", {{Offer(kBuff, 1.0f, 2.0f)}}, kBuff, 22.0f},
        {"two rules add up", {{Offer(kBuff, 0.5f)}, {Offer(kBuff, 0.5f, 1.0f)}}, kBuff, 21.0f},
        {"multiplier -2 is clamped", {{Offer(kBuff, -2.0f)}}, kBuff, 0.0f},
        {"assign 0.5, then unset",
         {{Offer(kBuff, 3.0f, 0.0f, 0.5f)}, {Offer(kBuff, 3.0f, 9.0f, -1.0f)}},
         kBuff,
         0.5f},
        {"unset, then assign 0.5",
         {{Offer(kBuff, 3.0f, 0.0f, -1.0f)}, {Offer(kBuff, 0.0f, 0.0f, 0.5f)}},
         kBuff,
         0.5f},
        {"the larger assignment",
         {{Offer(kBuff, 0.0f, 0.0f, 0.5f), Offer(kBuff, 0.0f, 0.0f, 0.25f)}},
         kBuff,
         0.5f},
        {"assign 0 offers nothing", {{Offer(kBuff, 5.0f, 5.0f, 0.0f)}}, kBuff, 0.0f},
        // Three stars and a factor of 1: (0 + 1) x 2 = 2, then (2 + 1) x 2 = 6: Prob 1 x (1 + 6).
        {"three stars multiply what is accumulated",
         {{Offer(kThreeStar, 1.0f)}, {Offer(kThreeStar, 1.0f)}},
         kThreeStar,
         7.0f},
        {"a reward the table lacks", {{Offer(kMissingReward, 1.0f, 5.0f)}}, kMissingReward, -100.0f},
        {"a missing reward's assignment", {{Offer(kMissingReward, 0.0f, 0.0f, 2.0f)}}, kMissingReward, 2.0f},
    };
    // This turns into the x 2 in the three-star row. kBuff has one star and is not affected. The
    // influence record exists because SetUp stepped the world once.
    world->influences.EquipProperty->ThreeStarSkillAppearFactor = 1.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDataManager::BattleInterveneDatas->clear();
        // Each inner list becomes a rule of its own, so the cases cover both adding up across
        // rules and several effects within one rule.
        for (const auto& effects : c.rules) Rule(AcceptType::ShowSkill, {}, effects);
        world->RefreshBattleShopRewardProb(AcceptType::ShowSkill);
        // The accumulated entry is made even for a reward without a record. Whether a final weight
        // follows is decided separately, which is what the next check looks at.
        EXPECT_TRUE(world->OverrideBattleShopRewardProbInfoDic.contains(c.rewardId));
        EXPECT_FLOAT_EQ(FinalWeight(c.rewardId), c.weight);
    }
    // The panels' weight: the final weight when there is one, else the reward's own.
    GameDataManager::BattleInterveneDatas->clear();
    Rule(AcceptType::ShowSkill, {}, {Offer(kBuff, 1.0f)});
    world->RefreshBattleShopRewardProb(AcceptType::ShowSkill);
    // kBuff was named by the rule: 10 x (1 + 1) = 20. kThreeStar has no final weight in this draw
    // and falls back to its plain Prob of 1, without the three-star factor.
    EXPECT_FLOAT_EQ(world->OfferWeight(*GameDataManager::LevelUpRewardDic.at(kBuff)), 20.0f);
    EXPECT_FLOAT_EQ(world->OfferWeight(*GameDataManager::LevelUpRewardDic.at(kThreeStar)), 1.0f);
}

TEST_F(InterventionTest, EnemyEffectsKeepTheSmallerSetAssignmentAndCap) {
    struct Case {
        const char* what;
        InterveneReward first, second;
        float assign;
        int cap;
        float multiply;
    };
    // The smaller set value wins here, while for offers the larger assignment does. The unset -1
    // must be left out of that comparison, since a plain minimum of -1 and 2 would give -1 and
    // lose the cap. Zero counts as set, so -1 and 0 give 0.
    const Case cases[] = {
        {"caps 3 and 1", Enemy(kProbeActor, -1.0f, 3), Enemy(kProbeActor, -1.0f, 1), -1.0f, 1, 0.0f},
        {"caps -1 and 2", Enemy(kProbeActor, -1.0f, -1), Enemy(kProbeActor, -1.0f, 2), -1.0f, 2, 0.0f},
        {"caps 2 and -1", Enemy(kProbeActor, -1.0f, 2), Enemy(kProbeActor, -1.0f, -1), -1.0f, 2, 0.0f},
        {"assignments 0.5 and 2", Enemy(kProbeActor, 0.5f), Enemy(kProbeActor, 2.0f), 0.5f, -1, 0.0f},
        {"assignments -1 and 0", Enemy(kProbeActor, -1.0f), Enemy(kProbeActor, 0.0f), 0.0f, -1, 0.0f},
        {"multipliers add", Enemy(kProbeActor, -1.0f, -1, 0.5f), Enemy(kProbeActor, -1.0f, -1, 0.25f), -1.0f,
         -1, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDataManager::BattleInterveneDatas->clear();
        // The two effects come from separate rules, so the merge happens in the shared table
        // entry. The evaluation empties that table first, which keeps the cases apart.
        Rule(AcceptType::WaveEnemySpawn, {}, {c.first});
        Rule(AcceptType::WaveEnemySpawn, {}, {c.second});
        world->RefreshBattleShopRewardProb(AcceptType::WaveEnemySpawn);
        const OverrideProbInfo& o = world->OverrideEnemySpawnProbInfoDic.at(kProbeActor);
        EXPECT_FLOAT_EQ(o.AssignFactor, c.assign);
        EXPECT_EQ(o.EnemyMaxCount, c.cap);
        EXPECT_FLOAT_EQ(o.MultiplyFactor, c.multiply);
    }
    // The reader: a kind capped at 0 never weighs anything; an assignment replaces the computed weight.
    OverrideProbInfo never;
    // The cap is checked before the assignment: the result is 0, not 5.
    never.EnemyMaxCount = 0;
    never.AssignFactor = 5.0f;
    EXPECT_EQ(never.EnemyWeight(100.0f, 0), 0.0f);
    OverrideProbInfo adjusted;
    // 2 x (1 - 3) + 1 = -3. Offer weights would be clamped to 0 at this point. With no cap set,
    // the 9 passed as second argument limits nothing.
    adjusted.MultiplyFactor = -3.0f;
    adjusted.PlusFactor = 1.0f;
    EXPECT_FLOAT_EQ(adjusted.EnemyWeight(2.0f, 9), -3.0f) << "not clamped";
}

TEST_F(InterventionTest, NewWeaponFavourAssignsTheirWeaponRewardsEmptiesTheListAndSavesOnlyThen) {
    // The effect names no reward (its id is 0). Which rewards receive the weight 3 depends on the
    // weapons in NewWeaponNoBattleIds.
    const auto favour =
        Rule(AcceptType::ShowSkill, {}, {{RewardType::BattleShopNewWeaponProb, 0, 0.0f, 0.0f, 3.0f, -1}});
    Rule(AcceptType::ShowSkill, {}, {Offer(kBuff, 1.0f)});
    // This puts the value 0 into the store as a baseline. A later 0 then means no save has
    // happened since, and 42 means one has.
    ASSERT_TRUE(UserData::SaveUserData());
    UserData::ContinuousDeathTimes = 42;  // in memory only until a save

    // With no new weapon: no weight and no save (neither from this effect nor from any other).
    world->RefreshBattleShopRewardProb(AcceptType::ShowSkill);
    // The single entry is kBuff's. The favour rule still counts as used, although it found no
    // weapon to favour.
    EXPECT_EQ(world->OverrideBattleShopRewardProbDic.size(), 1u);
    EXPECT_EQ(StoredDeaths(), 0);
    EXPECT_EQ(world->InterveneTimesDic.at(favour->Id), 1);

    // 9999 has no weapon reward and is passed over without an entry, so the total comes to three:
    // kBuff and the rewards of the two known weapons. The unknown id is still removed when the
    // list is emptied.
    UserData::NewWeaponNoBattleIds = {1022, 1071, 9999};
    world->RefreshBattleShopRewardProb(AcceptType::ShowSkill);
    EXPECT_FLOAT_EQ(FinalWeight(1210), 3.0f) << "the weapon reward of 1022";
    EXPECT_FLOAT_EQ(FinalWeight(1219), 3.0f) << "the weapon reward of 1071";
    EXPECT_EQ(world->OverrideBattleShopRewardProbDic.size(), 3u);
    EXPECT_TRUE(UserData::NewWeaponNoBattleIds.empty());
    EXPECT_EQ(StoredDeaths(), 42) << "the emptied list was saved";

    // The list stays empty: the next offer draw favours nothing.
    world->RefreshBattleShopRewardProb(AcceptType::ShowSkill);
    EXPECT_EQ(world->OverrideBattleShopRewardProbDic.size(), 1u);
}

TEST_F(InterventionTest, SilentRewardsApplyAtOnceWithoutStatisticsAndMissingOnesDoNothing) {
    Rule(AcceptType::OnStartPlay, {}, {{RewardType::AddSkillSilent, kMissingReward, 0.0f, 0.0f, -1.0f, -1}});
    // The rule is counted as used even though its reward does not exist, because counting follows
    // the conditions and not the outcome of the effect.
    world->RefreshBattleShopRewardProb(AcceptType::OnStartPlay);
    EXPECT_EQ(world->InterveneTimesDic.at(1), 1);
    EXPECT_TRUE(world->SelectedRewards.empty());

    auto ammo = std::make_shared<RewardInfo>();
    ammo->Id = 90010;
    ammo->Type = RewardType::Ammo;
    ammo->BulletType = BulletType::Common;
    ammo->Count = 10;
    GameDataManager::LevelUpRewardDic[ammo->Id] = ammo;
    // The reserve starts at 0, so anything found there afterwards came from the reward.
    SlotGun(1)->BulletInventory = 0;
    GameDataManager::BattleInterveneDatas->clear();
    Rule(AcceptType::OnRelive, {}, {{RewardType::AddSkillSilent, ammo->Id, 0.0f, 0.0f, -1.0f, -1}});
    world->RefreshBattleShopRewardProb(AcceptType::OnRelive);
    EXPECT_GT(SlotGun(1)->BulletInventory, 0);
    // The bullets arrived, yet the reward appears neither among the picked rewards nor in the
    // statistics.
    EXPECT_TRUE(world->SelectedRewards.empty());
    EXPECT_TRUE(world->LevelUpRewardStatisticsInfoDic.empty());
}

// --- cost ---------------------------------------------------------------------------------------------

TEST_F(InterventionTest, WarmEvaluationsAllocateNothing) {
    // The shipped rules with every condition holding (each kind measured, none of them saving).
    GameDataManager::BattleInterveneDatas.reset();
    GameDataManager::LoadStaticDatas();
    for (auto& rule : *GameDataManager::BattleInterveneDatas) {
        // NotEqual is what lets the shipped conditions pass, so that their effects run and are
        // part of the measurement.
        for (Condition& c : rule->Conditions) c.CompareType = CompareType::NotEqual;
        // A silent reward would be applied to the player again in every round. As an enemy effect
        // it merely writes a table entry.
        for (InterveneReward& e : rule->InterveneRewards)
            if (e.RewardType == RewardType::AddSkillSilent) e.RewardType = RewardType::EnemySpawnProb;
    }
    // The map, the zone and the talent give the matching condition kinds something to measure.
    // Without them those conditions could not hold and the test's own rules would not fire.
    menu->CurrentBigMapInfo = std::make_shared<BigMapInfo>();
    world->CurrentTemplateInfos = {std::make_shared<ZoneTemplateInfo>()};
    world->CurrentTemplateInfos[0]->AFName = "A1F1_1";
    // The parameter list below names kRifle, which serves as the weapon id for the slot kind and
    // as a talent nobody owns for the talent kind: level 1 beats its 0.
    UserData::TalentLevelDic[1] = 1;
    // The world counts uses per id, so a shared id would mix two rules' counters and make the
    // assertions below meaningless.
    lastRuleId = 100;  // past the shipped ids
    std::vector<Condition> everyKind;
    // The range includes 23, a kind the rules do not know, which holds as well.
    for (int kind = 0; kind <= 23; ++kind) {
        const bool text = kind == 15 || kind == 16;
        // No measure is -7, so NotEqual holds for the numeric kinds, while the two text kinds
        // accept Equal alone. The id is 1, the owned talent, except for kind 22, which gets 5, a
        // slot that does not exist.
        everyKind.push_back(Cond(static_cast<Trigger>(kind),
                                 text ? CompareType::Equal : CompareType::NotEqual, -7.0f, kind == 22 ? 5 : 1,
                                 "A1", {kRifle}));
    }
    const auto offers =
        Rule(AcceptType::ShowSkill, everyKind, {Offer(kBuff, 1.0f), Offer(kThreeStar, 0.5f, 1.0f)});
    const auto enemies = Rule(AcceptType::WaveEnemySpawn, everyKind, {Enemy(kProbeActor, 1.0f, 3)});
    const AcceptType moments[] = {AcceptType::OnStartPlay, AcceptType::ShowSkill, AcceptType::WaveEnemySpawn,
                                  AcceptType::OnRelive};
    // The warm-up round creates the table and counter entries, so that the measured rounds can
    // reuse them.
    for (AcceptType moment : moments) world->RefreshBattleShopRewardProb(moment);
    // A count of zero allocations would mean little if the rules had stopped at a failed
    // condition, so their use counters are checked first.
    ASSERT_TRUE(world->InterveneTimesDic.contains(offers->Id)) << "every condition kind held";
    ASSERT_TRUE(world->InterveneTimesDic.contains(enemies->Id));
    const uint64_t before = benchsupport::AllocationCount();
    for (int round = 0; round < 10; ++round)
        for (AcceptType moment : moments) world->RefreshBattleShopRewardProb(moment);
    // The tables are emptied and refilled in each round, so refilling must not allocate either.
    EXPECT_EQ(benchsupport::AllocationCount() - before, 0u);
    // OnRelive comes last and does not empty the enemy table, so the entries from the wave
    // evaluation are still there to show that effects ran.
    EXPECT_FALSE(world->OverrideEnemySpawnProbInfoDic.empty());
}

// --- bad input -----------------------------------------------------------------------------------------

TEST_F(InterventionTest, ShippedRulesWithUnknownKindsAndIdsChangeNothing) {
    GameDataManager::BattleInterveneDatas.reset();
    GameDataManager::LoadStaticDatas();  // the shipped rules again
    ASSERT_TRUE(GameDataManager::BattleInterveneDatas && !GameDataManager::BattleInterveneDatas->empty());
    // This stores a death count of 0. The 42 set next stays in memory, and would reach the store
    // with any save made during the evaluations.
    ASSERT_TRUE(UserData::SaveUserData());
    UserData::ContinuousDeathTimes = 42;
    const float health = player->Health();
    const int rifleAmmo = SlotGun(1)->BulletInventory;
    // The last two values are no known moments; evaluating them must run no rule and change
    // nothing.
    const AcceptType moments[] = {AcceptType::OnStartPlay,    AcceptType::ShowSkill,
                                  AcceptType::WaveEnemySpawn, AcceptType::OnRelive,
                                  static_cast<AcceptType>(0), static_cast<AcceptType>(77)};
    const int badConditionKinds[] = {23, 99, -1, 1 << 30};
    const int badEffectKinds[] = {0, 5, 7, 11, 15, 17, -3, 1000};

    // Kinds: every condition of an unknown kind (so every rule holds), every effect of an unknown one.
    int k = 0;
    // One counter steps through both lists of bad kinds, so the values spread over conditions and
    // effects in turn.
    for (auto& rule : *GameDataManager::BattleInterveneDatas) {
        for (Condition& c : rule->Conditions)
            c.CompleteType = static_cast<Trigger>(badConditionKinds[k++ % 4]);
        for (InterveneReward& e : rule->InterveneRewards)
            e.RewardType = static_cast<RewardType>(badEffectKinds[k++ % 8]);
    }
    for (int round = 0; round < 3; ++round)
        for (AcceptType moment : moments) world->RefreshBattleShopRewardProb(moment);
    EXPECT_TRUE(world->OverrideBattleShopRewardProbInfoDic.empty());
    EXPECT_TRUE(world->OverrideBattleShopRewardProbDic.empty());
    EXPECT_TRUE(world->OverrideEnemySpawnProbInfoDic.empty());
    // An unknown condition kind counts as met, so each rule fires and gets its counter, while its
    // unknown effects leave all three tables empty.
    EXPECT_EQ(world->InterveneTimesDic.size(), GameDataManager::BattleInterveneDatas->size())
        << "every rule held";

    // Ids: rewards, actors, slots, talents and weapons that no table has.
    GameDataManager::BattleInterveneDatas.reset();
    GameDataManager::LoadStaticDatas();
    // The first half used up rules with a limit. Without this they would not fire again, and their
    // changed ids would go untested.
    world->InterveneTimesDic.clear();
    for (auto& rule : *GameDataManager::BattleInterveneDatas) {
        for (Condition& c : rule->Conditions) {
            c.CompareId = kMissingReward;
            c.CompareParams = {-1, kMissingReward};
        }
        for (InterveneReward& e : rule->InterveneRewards) {
            // Enemy effects get a negative actor id, the others a reward id without a record.
            e.RewardId = e.RewardType == RewardType::EnemySpawnProb ? -kMissingReward : kMissingReward;
            // An assignment would give even a missing reward a final weight, and the check for an
            // empty weight table would then fail.
            e.InterveneAssignFactor = -1.0f;
        }
    }
    // With weapons in this list the favour effect would assign weights and save the profile, and
    // both are ruled out below.
    UserData::NewWeaponNoBattleIds.clear();
    for (int round = 0; round < 3; ++round)
        for (AcceptType moment : moments) world->RefreshBattleShopRewardProb(moment);
    EXPECT_TRUE(world->OverrideBattleShopRewardProbDic.empty()) << "no final weight without a base weight";
    EXPECT_FALSE(world->OverrideEnemySpawnProbInfoDic.contains(213));
    EXPECT_FALSE(world->OverrideEnemySpawnProbInfoDic.contains(241));

    // These last checks cover both halves: no silent reward reached the player, none was recorded,
    // and the store still holds the 0 saved at the start.
    EXPECT_EQ(player->Health(), health);
    EXPECT_EQ(SlotGun(1)->BulletInventory, rifleAmmo);
    EXPECT_TRUE(world->SelectedRewards.empty());
    EXPECT_EQ(StoredDeaths(), 0) << "nothing saved";
}

// --- the moments in real battles -----------------------------------------------------------------------

/// A shipped battle set up and left as the menu does it, twice in one process.
class InterventionBattleTest : public ::testing::Test {
protected:
    // ShippedWorld supplies the menu and the world. The profile's weapons are set before a battle
    // starts, leaving a single gun in the middle slot.
    void SetUp() override {
        shipped = std::make_unique<ShippedWorld>();
        UserData::CharacterInventorys.clear();
        UserData::CharacterInventorys[1] = kRifle;
        menu = shipped->menu;
        world = shipped->world;
    }
    // The world goes first, while the data tables it was built on still exist.
    void TearDown() override {
        shipped.reset();
        GameDataManager::Clear();
    }
    engine::Scene* Start(const std::shared_ptr<BigMapInfo>& map) { return shipped->Start(map); }
    void Leave(engine::Scene* scene) { shipped->Leave(scene); }

    std::unique_ptr<ShippedWorld> shipped;
    GameMenu* menu = nullptr;
    GameWorld* world = nullptr;
};

TEST_F(InterventionBattleTest, TheStartAndTheReliveRunTheirRulesAndEachBattleStartsWithFreshCounters) {
    // This fixture has no running rule id, so the ids are given by hand; the checks below look up
    // the counters by 1, 2 and 3.
    auto rule = [](int id, AcceptType moment, InterveneReward effect, int times) {
        auto r = std::make_shared<BattleIntervene>();
        r->Id = id;
        r->AcceptType = moment;
        r->InterveneRewards = {effect};
        r->InterveneTimes = times;
        return r;
    };
    // The table has to be in place before Start, because starting the battle already evaluates the
    // OnStartPlay rules.
    GameDataManager::BattleInterveneDatas = DataTable<BattleIntervene>{
        rule(1, AcceptType::ShowSkill, Offer(kMissingReward, 1.0f), 1),
        rule(2, AcceptType::OnStartPlay, Enemy(kProbeActor, 1.0f), 0),
        rule(3, AcceptType::OnRelive, Enemy(kProbeActor + 1, 1.0f), 0),
    };
    const std::shared_ptr<BigMapInfo> map = (*GameDataManager::BigMapInfos())[0];
    // Both passes use the same world object, so counters left by the first battle would show up in
    // the second.
    for (int battle = 0; battle < 2; ++battle) {
        SCOPED_TRACE(battle);
        engine::Scene* scene = Start(map);
        ASSERT_NE(scene, nullptr);
        // In the second battle the counters of rules 1 and 3 from the first would still be here if
        // the start did not clear them, and rule 2 would stand at 2.
        EXPECT_EQ(world->InterveneTimesDic.size(), 1u) << "the start's rule alone";
        EXPECT_EQ(world->InterveneTimesDic.at(2), 1);
        EXPECT_TRUE(world->OverrideEnemySpawnProbInfoDic.contains(kProbeActor));

        // A rule used once per battle fires at the first offer draw only.
        world->RefreshBattleShopRewardProb(AcceptType::ShowSkill);
        // In the second battle this also depends on the fresh counters: rule 1 may fire once, and
        // it used that up in the first battle.
        EXPECT_TRUE(world->OverrideBattleShopRewardProbInfoDic.contains(kMissingReward));
        world->RefreshBattleShopRewardProb(AcceptType::ShowSkill);
        EXPECT_FALSE(world->OverrideBattleShopRewardProbInfoDic.contains(kMissingReward));

        // Continuing the game is what triggers the OnRelive rules here; the test does not evaluate
        // that moment itself.
        world->ContinueGame();
        EXPECT_EQ(world->InterveneTimesDic.at(3), 1);
        EXPECT_TRUE(world->OverrideEnemySpawnProbInfoDic.contains(kProbeActor + 1));
        Leave(scene);
        EXPECT_EQ(world->InterveneTimesDic.at(1), 1)
            << "the counters outlive the battle until the next start";
    }
}

}  // namespace
}  // namespace game::test
