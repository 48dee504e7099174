/*
 * Saves a fake battle into the profile's snapshot, reads it back from the settings file as a later
 * run would, and restores it into a second fake battle that records the calls made on it. The code
 * under test reaches its battle through IBattleWorld::Current and its store through UserData, both
 * process-wide, so the fixture sets them before each test and detaches them afterwards. To show
 * that a save is durable, a forked child saves and is killed, and the parent then opens the same
 * file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Texts.h"
#include "game/data/GameDataManager.h"
#include "game/data/RewardInfo.h"
#include "game/data/profile/BattleSnapshot.h"
#include "game/data/profile/SettingsStoreJson.h"
#include "game/data/profile/UserData.h"
#include "tests/game/data/FakeBattleWorld.h"
#include "tests/game/data/GameDataManagerTestFixture.h"

namespace game::test {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

/// A battle on map 2, wave 3, with every kind of state the snapshot carries set to a value of its own,
/// over a profile store in a file of the fixture's folder; the level-up table knows rewards 50 and 52.
class BattleSnapshotTest : public DataSetFixture {
protected:
    void SetUp() override {
        DataSetFixture::SetUp();
        // Fill looks up rewards 50 and 52 with at(), which throws for a missing key, so the table
        // is filled before it runs.
        for (int id : {50, 52}) {
            auto reward = std::make_shared<RewardInfo>();
            reward->Id = id;
            GameDataManager::LevelUpRewardDic[id] = reward;
        }
        OpenStore();
        // A battle is saved only in a run that loaded the profile.
        UserData::LoadUserData();
        // Each test starts without a snapshot, whatever the load brought in; a save would
        // otherwise keep the zone chain of an older one.
        UserData::battleSnapshot.reset();
        UserData::SelectedBigMapIndex = 2;
        Fill(battle_);
        IBattleWorld::Current = &battle_;
    }

    void TearDown() override {
        // battle_ is a member of the fixture and UserData was given the store as a plain pointer,
        // so both are detached before the objects go away.
        IBattleWorld::Current = nullptr;
        UserData::battleSnapshot.reset();
        UserData::SelectedBigMapIndex = 0;
        UserData::UseStore(nullptr);
        store_.reset();
        EventDispatcher::Cleanup();
        DataSetFixture::TearDown();
    }

    void OpenStore() {
        // Closes the current handle before opening the same file again, so that later reads come
        // from what reached the file and not from the old object's memory. UserData lets go of the
        // pointer first.
        UserData::UseStore(nullptr);
        store_.reset();
        store_ = engine::SettingsStore::Open(root_ / "settings.db");
        UserData::UseStore(store_.get());
    }

    static void Fill(FakeBattleWorld& w) {
        w.zoneChain = {{"A1", {"t1", "t2"}}, {"A2", {"t3"}}};
        w.progress.CurrentAreaIndex = 1;
        w.progress.StartZone = 0;
        w.health = {120.2f, 300.0f, 15.5f, 40.0f};
        // The values read as weapon id, loaded bullets, bullet inventory and weapon level: 1500
        // has 1, 9 and 12. Slot 1 stays empty, so a restore must keep the slot numbers instead of
        // packing the weapons together.
        w.guns[0] = {1002, 7, 60, 3};
        w.guns[2] = {1500, 1, 9, 12};
        w.currentSlotId = 2;
        w.drones = {901, 901, 901};
        w.skill = {7, 35, 2};
        w.throwItem = {400, 2};
        const auto& rewards = GameDataManager::LevelUpRewardDic;
        // Reward 50 is taken twice with 52 in between, so the order and the repeat both have to
        // survive; the counts below agree, 2 and 1.
        w.progress.SelectedRewards = {rewards.at(50), rewards.at(52), rewards.at(50)};
        w.progress.SelectedRewardCountDic = {{50, 2}, {52, 1}};
        w.progress.SelectedWeaponTimes = 1;
        w.progress.ExpLevel = 4;
        w.progress.SurplusExp = 33;
        w.progress.SceneLevelExp = 12;
        w.progress.RewardedExpLevel = 3;
        w.progress.SuperFireId = 5;
        w.progress.SuperFireVideoTimes = 1;
        w.progress.SuperFireEnergy = 80;
        w.progress.HasTrialWeapon = true;
        w.progress.BattleTrialingWeaponIds = {1600};
        w.influences.BuffProperty->AttackFactor = 0.25f;
        w.influences.BuffProperty->Boom = true;
        w.influences.TalentProperty->DefaultHp = 90;
        w.influences.EquipProperty->Armor = 14;
        w.influences.WeaponWidgetProperty->ReloadSpeed = 0.5f;
        w.passableBuffIds = {11};
        w.attachedBuffIds = {12, 13};
        w.menu = {3, 250, 6, 20, 4, 2, 100, 40, 9, -42.5f, {1002, 1500}};
        w.events = {5, 0.75f, {{3, 1}, {8, 2}}};
    }

    /// The snapshot as the store holds it, read as a new run would.
    std::shared_ptr<BattleSnapshot> Stored() {
        // Reopening makes this a read from the file, and UserData uses the reopened store from
        // here on. The result is null when no snapshot could be read, and otherwise a separate
        // object from UserData::battleSnapshot.
        OpenStore();
        auto stored =
            SettingsStoreJson::GetObject<BattleSnapshot>(UserData::Store(), Texts::PPKey_BattleSnapshot);
        return stored ? std::make_shared<BattleSnapshot>(*stored) : nullptr;
    }

    /// Runs `work` in a child process that is killed right after it, before anything closes the store.
    void InKilledChild(void (*work)()) {
        UserData::UseStore(nullptr);
        // The parent gives up its handle before the fork, so the child opens the file itself and
        // no store object is shared between the two processes.
        store_.reset();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto store = engine::SettingsStore::Open(root_ / "settings.db");
            UserData::UseStore(store.get());
            work();
            // SIGKILL cannot be caught and runs no destructors, so the store is not closed in an
            // orderly way: what the parent finds later is what work itself got into the file.
            kill(getpid(), SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
    }

    FakeBattleWorld battle_;
    std::unique_ptr<engine::SettingsStore> store_;
};

TEST_F(BattleSnapshotTest, SavedBattleSurvivesAKilledProcessAndRestoresIntoAFreshBattle) {
    InKilledChild([] { UserData::SaveBattleSnapshot(); });
    // The save happened in the child's copy of memory, so the parent's battleSnapshot is still
    // null and has to be filled from the file.
    UserData::battleSnapshot = Stored();
    ASSERT_NE(UserData::battleSnapshot, nullptr);
    EXPECT_EQ(UserData::battleSnapshot->MapId, 2);

    UserData::SelectedBigMapIndex = 0;
    FakeBattleWorld fresh;
    fresh.skill = {1, 0, 1};
    IBattleWorld::Current = &fresh;
    std::vector<int> hp;
    std::vector<float> progress;
    int refreshed = 0;
    EventToken token;
    EventDispatcher::AddEventListener(Texts::EventRefreshWeaponData, token, [&] { ++refreshed; });
    EventDispatcher::AddEventListener<int, int>(Texts::EventUpdateHP, token, [&](int h, int max) {
        hp = {h, max};
    });
    EventDispatcher::AddEventListener<float>(Texts::EventOnUpdateRandomShopProgress, token,
                                             [&](float p) { progress.push_back(p); });
    UserData::RestoreSnapshot();

    EXPECT_EQ(UserData::SelectedBigMapIndex, 2);
    // Rewards replay first, in the order taken; the slot is set before its weapon is added.
    EXPECT_THAT(fresh.calls, ElementsAre("replay 50", "replay 52", "replay 50", "slot 2", "weapon 0:1002",
                                         "weapon 2:1500", "drones 3", "skill 7", "throw 400x2"));
    EXPECT_EQ(fresh.progress.CurrentAreaIndex, 1);
    EXPECT_EQ(fresh.health.HP, 120.2f);
    EXPECT_EQ(fresh.health.MaxArmor, 40.0f);
    EXPECT_EQ(fresh.guns.at(0).LoadedBulletsLeft, 7);
    EXPECT_EQ(fresh.guns.at(2).BulletInventory, 9);
    EXPECT_EQ(fresh.guns.at(2).WeaponLevel, 12);
    EXPECT_THAT(fresh.drones, ElementsAre(901, 901, 901));
    EXPECT_EQ(fresh.skill.SkillEnergy, 35);
    EXPECT_EQ(fresh.skill.SkillCount, 2);
    ASSERT_EQ(fresh.progress.SelectedRewards.size(), 3u);
    // The snapshot stores reward ids; the restored list points at the table's own record again.
    EXPECT_EQ(fresh.progress.SelectedRewards[1], GameDataManager::LevelUpRewardDic.at(52));
    EXPECT_THAT(fresh.progress.SelectedRewardCountDic, ElementsAre(Pair(50, 2), Pair(52, 1)));
    EXPECT_EQ(fresh.progress.SuperFireEnergy, 80);
    EXPECT_EQ(fresh.progress.SuperFireVideoTimes, 1);
    EXPECT_EQ(fresh.progress.RewardedExpLevel, 3);
    EXPECT_TRUE(fresh.progress.HasTrialWeapon);
    EXPECT_THAT(fresh.progress.BattleTrialingWeaponIds, ElementsAre(1600));
    // The saved modifier values, not what the replay did to the fresh records.
    EXPECT_EQ(fresh.influences.BuffProperty->AttackFactor, 0.25f);
    EXPECT_TRUE(fresh.influences.BuffProperty->Boom);
    EXPECT_EQ(fresh.influences.TalentProperty->DefaultHp, 90);
    EXPECT_EQ(fresh.influences.EquipProperty->Armor, 14);
    EXPECT_EQ(fresh.influences.WeaponWidgetProperty->ReloadSpeed, 0.5f);
    EXPECT_EQ(fresh.menu.CurrentSubLevel, 3);
    EXPECT_EQ(fresh.menu.LevelCacheHeadKillCoin, 40);
    EXPECT_EQ(fresh.menu.LevelCacheDiamond, 9);
    // Without a running clock the play time comes back as the same start.
    EXPECT_EQ(UserData::battleSnapshot->LevelPlayTime, 42.5f);
    EXPECT_EQ(fresh.menu.PlayStartTime, -42.5f);
    EXPECT_THAT(fresh.menu.LevelUseWeaponIds, ElementsAre(1002, 1500));
    EXPECT_EQ(fresh.events.RECGrandTotalHeadShotNumber, 5);
    EXPECT_THAT(fresh.events.BREInfoTriggerTimes, ElementsAre(Pair(3, 1), Pair(8, 2)));
    EXPECT_EQ(refreshed, 1);
    // The saved HP of 120.2 is rounded up for the event, which carries whole numbers.
    EXPECT_THAT(hp, ElementsAre(121, 300));
    EXPECT_THAT(progress, ElementsAre(0.75f));
    // Buffs come back through the replay, not from the saved lists.
    EXPECT_THAT(UserData::battleSnapshot->AttchedBuffIds, ElementsAre(12, 13));
    EXPECT_THAT(UserData::battleSnapshot->BuffIds, ElementsAre(11));
}

TEST_F(BattleSnapshotTest, TutorialMapBossWaveAndMissingWorldSaveNothing) {
    struct Case {
        const char* name;
        int map;
        bool boss;
        bool world;
    };
    // Each case breaks one condition and leaves the other two as a successful save needs them.
    for (const Case& c : {Case{"tutorial map", 0, false, true}, Case{"boss wave", 2, true, true},
                          Case{"no battle world", 2, false, false}}) {
        SCOPED_TRACE(c.name);
        // Memory and file are both emptied for each case, so a snapshot found afterwards can only
        // come from that case's save.
        UserData::battleSnapshot.reset();
        UserData::Store().DeleteAll();
        UserData::Store().Flush();
        UserData::SelectedBigMapIndex = c.map;
        battle_.bossWave = c.boss;
        IBattleWorld::Current = c.world ? &battle_ : nullptr;
        UserData::SaveBattleSnapshot();
        EXPECT_EQ(UserData::battleSnapshot, nullptr);
        EXPECT_FALSE(UserData::Store().HasKey(Texts::PPKey_BattleSnapshot));
    }
}

TEST_F(BattleSnapshotTest, LaterSavesKeepTheFirstZoneChainAndTheBossWaveKeepsThePreviousSave) {
    UserData::SaveBattleSnapshot();
    const auto first = UserData::battleSnapshot;
    // The snapshot holds the battle's own records, not copies.
    EXPECT_EQ(first->BuffProperty, battle_.influences.BuffProperty);

    battle_.zoneChain = {{"B9", {"x"}}};
    battle_.menu.CurrentSubLevel = 4;
    UserData::SaveBattleSnapshot();
    // A second save updates the same object: the wave becomes 4, while the chain keeps its two
    // entries A1 and A2 instead of the single B9.
    EXPECT_EQ(UserData::battleSnapshot, first);
    ASSERT_EQ(first->ZoneLinkNames.size(), 2u);
    EXPECT_EQ(first->ZoneLinkNames[0].AFName, "A1");
    EXPECT_THAT(first->ZoneLinkNames[0].Zones, ElementsAre("t1", "t2"));

    battle_.bossWave = true;
    battle_.menu.CurrentSubLevel = 5;
    UserData::SaveBattleSnapshot();
    // Read from the file, the wave is still 4, so the save attempted at wave 5 with a boss wrote
    // nothing over it.
    EXPECT_EQ(Stored()->CurrentSubLevel, 4);
}

TEST_F(BattleSnapshotTest, RestoreSkipsUnknownRewardsAndLeavesEmptySlotsAsSpawned) {
    auto snapshot = std::make_shared<BattleSnapshot>();
    snapshot->MapId = 1;
    // Health beyond what the event's ints hold (a damaged store) arrives saturated.
    snapshot->HP = 3e38f;
    snapshot->MaxHP = -3e38f;
    // Reward 77 is not in the table, so both entries of 52 are replayed and kept and 77 drops out.
    snapshot->SelectedRewards = {52, 77, 52};
    // An id of -1 stands for none: no skill or throw call is made, and the fresh battle keeps
    // skill 3 and its 5 throwables.
    snapshot->SkillId = -1;
    snapshot->GrenadeId = -1;
    // A stored snapshot damaged by hand may lack records; the battle must still get records to read.
    snapshot->TalentProperty.reset();
    UserData::battleSnapshot = snapshot;
    FakeBattleWorld fresh;
    fresh.skill = {3, 10, 1};
    fresh.throwItem = {400, 5};
    IBattleWorld::Current = &fresh;
    std::vector<int> hp;
    EventToken token;
    EventDispatcher::AddEventListener<int, int>(Texts::EventUpdateHP, token, [&](int h, int max) {
        hp = {h, max};
    });
    UserData::RestoreSnapshot();

    EXPECT_THAT(hp, ElementsAre(std::numeric_limits<int>::max(), std::numeric_limits<int>::min()));
    // The slot and the drones are set even when they are zero, while a snapshot without weapons
    // causes no weapon call.
    EXPECT_THAT(fresh.calls, ElementsAre("replay 52", "replay 52", "slot 0", "drones 0"));
    ASSERT_EQ(fresh.progress.SelectedRewards.size(), 2u);
    EXPECT_EQ(fresh.skill.SkillId, 3);
    EXPECT_EQ(fresh.throwItem.GrenadeRemainCount, 5);
    EXPECT_NE(fresh.influences.BuffProperty, nullptr);
    EXPECT_NE(fresh.influences.TalentProperty, nullptr);
    EXPECT_NE(fresh.influences.EquipProperty, nullptr);
    EXPECT_NE(fresh.influences.WeaponWidgetProperty, nullptr);
}

TEST_F(BattleSnapshotTest, ClearedSnapshotIsNullInTheStoreEvenAfterAKill) {
    InKilledChild([] {
        UserData::SaveBattleSnapshot();
        UserData::ClearBattleSnapshot();
    });
    OpenStore();
    // Clearing stores the text null and keeps the key. The fallback value absent tells that apart
    // from a missing key.
    EXPECT_EQ(UserData::Store().GetString(Texts::PPKey_BattleSnapshot, "absent"), "null");
    EXPECT_EQ(Stored(), nullptr);
}

TEST_F(BattleSnapshotTest, DamagedStoredSnapshotReadsAsNoneWithAWarning) {
    // Four kinds of damage: a word where a number belongs, a weapon slot key that is not a number,
    // an array in place of the object, and text cut off before its closing brace.
    for (const char* text :
         {"{\"MapId\": \"two\"}", "{\"WeaponStatus\": {\"x\": {}}}", "[1, 2]", "{\"MapId\": 2"}) {
        SCOPED_TRACE(text);
        UserData::Store().SetString(Texts::PPKey_BattleSnapshot, text);
        UserData::Store().Flush();
        engine::LogCapture log;
        EXPECT_EQ(Stored(), nullptr);
        EXPECT_TRUE(log.Contains("PPKey_BattleSnapshot"));
    }
}

}  // namespace
}  // namespace game::test
