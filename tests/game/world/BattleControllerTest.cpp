/*
 * Calls GameWorld's battle bookkeeping directly and judges it by the fields it leaves behind, by
 * the menu and by how often an event reaches a counting listener. Much of what the methods read
 * lies in process-wide tables and user data, so tests write the rows they need there and the
 * fixture puts back or resets what it covers. Wave and map come from the menu, UserData or the
 * world's own record, and the next call on the world picks them up. Where a test repeats a call,
 * later expectations build on earlier calls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "game/core/EventController.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Texts.h"
#include "game/data/BattleDropInfo.h"
#include "game/data/BigMapInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/QualityInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/TalentInfo.h"
#include "game/data/profile/UserData.h"
#include "game/menu/GameMenu.h"
#include "game/world/BattleManager.h"
#include "game/world/EnemySpawner.h"
#include "game/world/GameWorld.h"
#include "sdk/Activity.h"
#include "tests/game/BattleState.h"
#include "tests/game/ScratchApp.h"

namespace game::test {
namespace {

/// The battle world over a scratch app with a menu: no map is loaded, so these are the controller's own
/// rules, each reached without a battle scene.
class BattleControllerTest : public ::testing::Test {
protected:
    // The old hub must be stored before the new one replaces it. The figures are saved after the
    // first frame, so TearDown returns them as they stood when the test body began.
    void SetUp() override {
        sdk::Activity::Reset({}, {});
        previousHub = BattleManager::Current;
        BattleManager::Current = std::make_shared<BattleManager>();
        menu = SetBattleRunning(false);
        world = engine::Node::Create("World")->AddComponent<GameWorld>();
        scratch.app->Step();
        savedDropEquip = StaticDatas::BattleEquipDropInfo;
        savedDropItem = StaticDatas::BattleItemDropInfo;
        savedQualities = StaticDatas::BattleQualityInfos;
        savedInterval = StaticDatas::WaveInsterstialCount;
        savedStars = StaticDatas::WeaponLevelStarLibrary;
    }
    // The five saved figures go back to what they were, but user data and the talent table get
    // fixed values instead: the next test finds no weapon or talent levels, user level 1 and map
    // index 0, whatever was there before.
    void TearDown() override {
        StaticDatas::BattleEquipDropInfo = savedDropEquip;
        StaticDatas::BattleItemDropInfo = savedDropItem;
        StaticDatas::BattleQualityInfos = savedQualities;
        StaticDatas::WaveInsterstialCount = savedInterval;
        StaticDatas::WeaponLevelStarLibrary = savedStars;
        UserData::WeaponLevelDic.clear();
        UserData::TalentLevelDic.clear();
        UserData::UserLevel = 1;
        UserData::SelectedBigMapIndex = 0;
        GameDataManager::TalentDic.clear();
        EventDispatcher::Cleanup();
        BattleManager::Current = previousHub;
    }
    EventToken token;

    ScratchApp scratch;
    GameMenu* menu = nullptr;
    GameWorld* world = nullptr;
    std::shared_ptr<BattleManager> previousHub;
    std::shared_ptr<BattleDropInfo> savedDropEquip, savedDropItem;
    std::vector<std::shared_ptr<QualityInfo>> savedQualities;
    int savedInterval = 0;
    std::vector<int> savedStars;
};

TEST_F(BattleControllerTest, TheResetBeforeABattleHangsBothDropQuotasOnTheEquipmentModule) {
    auto drop = [](int count) {
        auto info = std::make_shared<BattleDropInfo>();
        info->MaxCount = count;
        return info;
    };
    StaticDatas::BattleEquipDropInfo = drop(3);
    StaticDatas::BattleItemDropInfo = drop(5);
    auto quality = [](float base, float grow) {
        auto info = std::make_shared<QualityInfo>();
        info->BaseRate = base;
        info->GrowRate = grow;
        return info;
    };
    // Each rate is the base multiplied by the growth once per selected map index: at index 3 that
    // is 0.8 × 0.95 × 0.95 × 0.95, about 0.686. A growth of 1 leaves 0.0005 as it is.
    StaticDatas::BattleQualityInfos = {quality(0.8f, 0.95f), quality(0.0005f, 1.0f)};
    const auto before = world->influences.BuffProperty;
    // These start away from their reset values; otherwise the zeros and the false expected below
    // would hold even if NewPlay left them alone.
    world->ExpLevel = 4;
    menu->Coin = 90;
    menu->IsUpdateUserLevel = true;
    int updates = 0;
    EventDispatcher::AddEventListener(Texts::EventUpdateExp, token, [&updates] { ++updates; });

    UserData::UserLevel = 0;
    UserData::SelectedBigMapIndex = 3;
    world->NewPlay();
    EXPECT_EQ(world->BattleEquipDropCount, 0) << "the module is closed";
    EXPECT_EQ(world->BattleItemDropCount, 0) << "item drops hang on the equipment module too";
    ASSERT_EQ(world->BattleEquipQualityRates.size(), 2u);
    EXPECT_FLOAT_EQ(world->BattleEquipQualityRates[0], 0.8f * 0.95f * 0.95f * 0.95f);
    EXPECT_FLOAT_EQ(world->BattleEquipQualityRates[1], 0.0005f);
    EXPECT_NE(world->influences.BuffProperty, before);
    EXPECT_EQ(world->ExpLevel, 0);
    EXPECT_EQ(menu->Coin, 0);
    EXPECT_FALSE(menu->IsUpdateUserLevel);
    EXPECT_TRUE(world->IsWaitingEnemySpawn);
    EXPECT_EQ(updates, 1);

    // A level that opens the module lets both quotas come straight from MaxCount. Rates appended
    // to the first call's two would make four.
    UserData::UserLevel = 1000;
    world->NewPlay();
    EXPECT_EQ(world->BattleEquipDropCount, 3);
    EXPECT_EQ(world->BattleItemDropCount, 5);
    EXPECT_EQ(world->BattleEquipQualityRates.size(), 2u) << "the odds are rebuilt, not added to";
}

TEST_F(BattleControllerTest, EachRelivePaysTheSuperFireAndCountsOnce) {
    int shop = 0, recentre = 0;
    EventDispatcher::AddEventListener(Texts::EventUpdateBattleShopBtn, token, [&shop] { ++shop; });
    EventDispatcher::AddEventListener(Texts::EventTouchJoystickRecenter, token, [&recentre] { ++recentre; });
    const int energy = StaticDatas::ShowSuperFireMinEnergy;
    world->ContinueGame();
    world->ContinueGame();
    EXPECT_EQ(world->ReliveTimes, 2);
    EXPECT_EQ(world->SuperFireEnergy, 2 * energy);
    EXPECT_EQ(shop, 2);
    EXPECT_EQ(recentre, 2);
}

TEST_F(BattleControllerTest,
       TheWaveCountTowardAnInterstitialKeepsItsIntervalUnlessThePlatformSaysAWholeNumber) {
    struct Case {
        const char* remote;  // nullptr: the platform has no value
        int interval;
        bool warns;
    };
    // The warning is what tells a refused "2.5" from one cut down to 2, since the interval is 2
    // either way. "0" is a whole number and is taken over silently.
    const std::vector<Case> cases = {
        {nullptr, 2, false}, {"3", 3, false},  {"abc", 2, true},
        {"", 2, true},       {"2.5", 2, true}, {"0", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote ? c.remote : "(none)");
        sdk::SdkSettings settings;
        if (c.remote) settings.config["ads_interstitial_interval"] = c.remote;
        sdk::Activity::Reset({}, settings);
        // Set again for each row because the call may overwrite it: after the "3" row a refused
        // "abc" would otherwise keep 3.
        StaticDatas::WaveInsterstialCount = 2;
        GameDataManager::WaveInterstitialTimes = 0;
        engine::LogCapture log;
        world->OnNextWaveSpawn(false);
        EXPECT_EQ(StaticDatas::WaveInsterstialCount, c.interval);
        EXPECT_EQ(log.Contains("ads_interstitial_interval", engine::LogLevel::Warning), c.warns);
    }

    // With the count 2 every second wave change asks for an interstitial (the counter starts again);
    // with 0 or less every one does.
    sdk::Activity::Reset({}, {});
    // With no remote value the call leaves this 2 alone; under the last row's settings it would be
    // replaced by 0.
    StaticDatas::WaveInsterstialCount = 2;
    GameDataManager::WaveInterstitialTimes = 0;
    // The counter goes from 0 to 1 on the first call, starts again at 0 on the second, then
    // repeats.
    std::vector<int> counters;
    for (int i = 0; i < 4; ++i) {
        world->OnNextWaveSpawn(false);
        counters.push_back(GameDataManager::WaveInterstitialTimes);
    }
    EXPECT_EQ(counters, (std::vector<int>{1, 0, 1, 0}));
    // The counter stands at 0 here and a call with false would raise it to 1, so a 0 afterwards
    // shows that the first wave is not counted.
    world->OnNextWaveSpawn(true);
    EXPECT_EQ(GameDataManager::WaveInterstitialTimes, 0) << "a battle's first wave starts the count";
}

TEST_F(BattleControllerTest, OnlyAWaitingWaveLoopHearsThePresetTriggerOfTheNextWave) {
    std::vector<int> waves;
    EventDispatcher::AddEventListener<int>(Texts::EventOnPresetTrigger, token,
                                           [&waves](int wave) { waves.push_back(wave); });
    // The event carries this index plus one, so 4 is announced as 5. The second call, made with
    // the flag down, must add no entry.
    menu->CurrentSubLevel = 4;
    world->IsWaitingEnemySpawn = true;
    world->OnNextWaveSpawn(true);
    world->IsWaitingEnemySpawn = false;
    world->OnNextWaveSpawn(true);
    EXPECT_EQ(waves, (std::vector<int>{5}));
}

TEST_F(BattleControllerTest, AWeaponTrialIsOfferedAtMostOnceABattleAndNeverEarlyOrOnTheTutorialMap) {
    int offers = 0;
    EventDispatcher::AddEventListener(Texts::EventOnShowWeaponTrialPanel, token, [&offers] { ++offers; });
    // 500 calls in a row give a forbidden offer many chances to show up, and where offers are
    // allowed they expose a repeat within the same battle as a count above 1.
    auto tries = [&](int map, int wave) {
        UserData::SelectedBigMapIndex = map;
        menu->CurrentSubLevel = wave;
        for (int i = 0; i < 500; ++i) world->TriggerWeaponTrial();
    };
    // Each pair breaks one rule alone: map 0 is refused even at wave index 9, map 2 only because
    // index 3 is too early. The same map at index 4 gets its offer.
    tries(0, 9);
    tries(2, 3);
    EXPECT_EQ(offers, 0);
    EXPECT_FALSE(world->HasTrialWeapon);
    tries(2, 4);
    EXPECT_EQ(offers, 1);
    EXPECT_TRUE(world->HasTrialWeapon);

    UserData::SelectedBigMapIndex = 0;
    EXPECT_FALSE(world->TriggerRandomEvent()) << "no random events on the tutorial map";
}

TEST_F(BattleControllerTest, ALaterTrainingRowThatAssignsReplacesWhatEarlierTalentsAdded) {
    auto talent = [](int id, BuffType type, int hp) {
        auto info = std::make_shared<TalentInfo>();
        info->Id = id;
        info->BuffType = type;
        info->Hp = hp;
        return info;
    };
    GameDataManager::TalentDic[1] = talent(1, BuffType::TrainingPhysical, 50);
    GameDataManager::TalentDic[2] = talent(2, BuffType::TrainingBasic, 100);
    struct Case {
        std::vector<std::pair<int, int>> levels;  // talent id, level, in purchase order
        int hp;
    };
    // Talents apply in purchase order. Talent 1 at level 2 adds 50 × 2 = 100 and talent 2 then
    // sets the total to 100; the other way round, 100 is set first and 100 added, which gives 200.
    // Level 0 adds nothing.
    for (const Case& c : std::vector<Case>{{{{1, 2}, {2, 1}}, 100}, {{{2, 1}, {1, 2}}, 200}, {{{1, 0}}, 0}}) {
        // Emptied first because insertion order is what differs between the first two rows, and a
        // left-over entry could keep its old place.
        UserData::TalentLevelDic.clear();
        for (const auto& [id, level] : c.levels) UserData::TalentLevelDic[id] = level;
        const auto before = world->influences.TalentProperty;
        world->InitTalentInfluenceData();
        EXPECT_NE(world->influences.TalentProperty, before) << "a rebuild makes a new record";
        EXPECT_EQ(world->influences.TalentProperty->DefaultHp, c.hp);
    }
    world->InitWeaponWidgetInfluenceData(1021);
    EXPECT_EQ(world->influences.WeaponWidgetProperty->AttackFactor, 0.0f);
}

TEST_F(BattleControllerTest, ABossWaveIsTheMapsLastOrAnyWaveWithoutAMap) {
    EXPECT_TRUE(world->IsBossWave());
    auto map = std::make_shared<BigMapInfo>();
    map->SubLayerCount = 5;
    world->BigMapInfo = map;
    // Five waves have the indexes 0 to 4, so 3 is the last but one.
    menu->CurrentSubLevel = 3;
    EXPECT_FALSE(world->IsBossWave());
    menu->CurrentSubLevel = 4;
    EXPECT_TRUE(world->IsBossWave());
}

TEST_F(BattleControllerTest, TheTeardownRunsWithNothingToTearDownAndClearsTheGamePause) {
    int exits = 0;
    EventDispatcher::AddEventListener(Texts::EventOnExitBattle, token, [&exits] { ++exits; });
    world->BattleTrialingWeaponIds = {1021};
    world->SuperFireId = 7;
    world->OnExitBattle();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(world->playStarted);
    EXPECT_TRUE(world->BattleTrialingWeaponIds.empty());
    EXPECT_EQ(world->SuperFireId, 0);
    EXPECT_EQ(world->enemySpawner.Get(), nullptr);
}

TEST_F(BattleControllerTest, AMapWhoseAnchorsCannotBeReadSpawnsNothingButTheTrialLevelIsSet) {
    StaticDatas::WeaponLevelStarLibrary = {20, 40, 60, 80, 100};
    auto map = std::make_shared<BigMapInfo>();
    map->Id = 99;
    map->SubLayerCount = 3;
    map->SceneAnchorPath = "SceneAnchors/Missing";
    menu->CurrentBigMapInfo = map;
    struct Case {
        std::vector<int> levels;
        int trial;
    };
    // The trial level is the first star step not below the best weapon level: of 3 and 45 the 45
    // counts and goes up to 60, while 80 lies on a step and stays there. Without weapons the
    // lowest step, 20, is used.
    for (const Case& c : std::vector<Case>{{{}, 20}, {{19}, 20}, {{3, 45}, 60}, {{80}, 80}, {{100}, 100}}) {
        UserData::WeaponLevelDic.clear();
        for (size_t i = 0; i < c.levels.size(); ++i)
            UserData::WeaponLevelDic[static_cast<int>(i) + 1] = c.levels[i];
        engine::LogCapture log;
        // The trial level must be set although the spawning fails. The same world is used for each
        // row, so a failed start may not leave a player, a spawner or the started flag behind.
        world->Play(map, false);
        EXPECT_EQ(world->BattleWeaponTrialLevel, c.trial);
        EXPECT_TRUE(log.Contains("nothing spawns", engine::LogLevel::Error));
        EXPECT_EQ(world->CurrentPlayer.Get(), nullptr);
        EXPECT_EQ(world->enemySpawner.Get(), nullptr);
        EXPECT_FALSE(world->playStarted);
    }
}

}  // namespace
}  // namespace game::test
