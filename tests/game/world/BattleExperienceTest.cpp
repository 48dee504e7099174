/*
 * Follows experience from the gain to the reward. A gain is added to SurplusExp, EventUpdateExp
 * spends it on levels, and about a second after the last such event a check announces a level not
 * yet rewarded with a banner event. The panel event follows 1.2 seconds later, and RewardedLevel
 * answers it and announces the next level, if one is left. Statistics leave through the SDK
 * bridge, whose lines the helpers parse. Tests that measure time call Mark first and then step the
 * app frame by frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/core/EventController.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/data/BigMapInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/TalentInfluenceData.h"
#include "game/data/profile/BattleSnapshot.h"
#include "game/data/profile/UserData.h"
#include "game/hud/ExpHandler.h"
#include "game/menu/GameMenu.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "sdk/Activity.h"
#include "sdk/PublisherBridge.h"
#include "tests/game/BattleState.h"
#include "tests/game/ScratchApp.h"

namespace game::test {
namespace {

/// A running battle on map 12 (ten waves, not the tutorial's index) without a scene: the battle world,
/// the menu and the HUD's experience display, with the level table at its built-in figures (100 to leave
/// level 0, 90 more each level, nine levels). Times are game seconds since the test's mark.
class BattleExperienceTest : public ::testing::Test {
protected:
    // The game time one Step is taken to add; the waits and tolerances below are measured in it.
    static constexpr float kFrame = 1.0f / 60.0f;

    // The level figures are saved before they are overwritten, in the order TearDown reads them
    // back. The closing Step comes last so that the first frame already runs with this test's
    // figures and empty records.
    void SetUp() override {
        sdk::Activity::Reset({}, {});
        previousHub = BattleManager::Current;
        BattleManager::Current = std::make_shared<BattleManager>();
        menu = SetBattleRunning(true);
        map = std::make_shared<BigMapInfo>();
        map->Id = 12;
        map->SubLayerCount = 10;
        menu->CurrentBigMapInfo = map;
        menu->CurrentSubLevel = 0;
        world = engine::Node::Create("World")->AddComponent<GameWorld>();
        world->BigMapInfo = map;
        display = engine::Node::Create("Exp")->AddComponent<ExpHandler>();
        saved = {StaticDatas::BattleLevelMax, StaticDatas::BaseBattleLevelExp,
                 StaticDatas::BattleLevelExpGrow};
        StaticDatas::BattleLevelMax = 9;
        StaticDatas::BaseBattleLevelExp = 100;
        StaticDatas::BattleLevelExpGrow = 90;
        UserData::LevelPassLevelDic.clear();
        UserData::LevelPassWaveDic.clear();
        UserData::SelectedBigMapIndex = 1;
        UserData::battleSnapshot.reset();
        Step();
    }
    void TearDown() override {
        StaticDatas::BattleLevelMax = saved[0];
        StaticDatas::BaseBattleLevelExp = saved[1];
        StaticDatas::BattleLevelExpGrow = saved[2];
        UserData::LevelPassLevelDic.clear();
        UserData::LevelPassWaveDic.clear();
        UserData::SelectedBigMapIndex = 0;
        UserData::battleSnapshot.reset();
        EventDispatcher::Cleanup();
        BattleManager::Current = previousHub;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scratch.app->Step();
    }
    void Mark() { mark = engine::Time::GameTime(); }
    // RunTo compares this with its goal less half a frame, so that rounding in the summed frame
    // times cannot cost one step too many.
    float Now() const { return engine::Time::GameTime() - mark; }
    /// Steps until the game time is seconds past the mark.
    void RunTo(float seconds) {
        while (Now() < seconds - kFrame * 0.5f) Step();
    }

    /// The pairs of every event of that name the bridge got since the last call, in order, as JSON text.
    std::vector<std::string> Sent(const std::string& name) {
        std::vector<std::string> found;
        const auto lines = sdk::Activity::Current().Bridge().Lines();
        for (size_t i = seen; i < lines.size(); ++i) {
            // The ordered type keeps the keys as they were sent. The event's name is the first
            // argument and its pairs are the second, themselves a string of JSON.
            auto call = nlohmann::ordered_json::parse(lines[i]);
            if (call["method"] == "logEvent" && call["args"][0] == name)
                found.push_back(call["args"][1].get<std::string>());
        }
        // Moves past all lines read, also those of other names. Reported shares this position, so
        // a line skipped by one helper is gone for both, and a test must ask for everything it
        // wants before the next call.
        seen = lines.size();
        return found;
    }
    /// The reward statistics the bridge got since the last call, in order: name and own pairs.
    std::vector<std::string> Reported() {
        std::vector<std::string> found;
        const auto lines = sdk::Activity::Current().Bridge().Lines();
        for (size_t i = seen; i < lines.size(); ++i) {
            auto call = nlohmann::ordered_json::parse(lines[i]);
            // Calls other than logEvent get an empty name, which fails the prefix test below, so
            // their arguments are never read.
            const std::string name = call["method"] == "logEvent" ? call["args"][0].get<std::string>() : "";
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            if (name.rfind("gt_get_", 0) == 0) found.push_back(name + " " + Pairs(call["args"][1]));
        }
        seen = lines.size();
        return found;
    }
    /// The bridge's text of an event's own pairs after the header the battle world set.
    static std::string Pairs(const std::string& sent) {
        auto json = nlohmann::ordered_json::parse(sent);
        // Erasing a key that is absent does nothing, so events without the full header pass
        // through as well. The remaining pairs keep their order, which the expected texts rely on.
        for (const char* header : {"lev", "scene_id", "scene_lev", "max_scene_lev", "max_score_id", "score"})
            json.erase(header);
        return json.dump();
    }

    ScratchApp scratch;
    std::shared_ptr<BattleManager> previousHub;
    GameMenu* menu = nullptr;
    GameWorld* world = nullptr;
    ExpHandler* display = nullptr;
    std::shared_ptr<BigMapInfo> map;
    std::vector<int> saved;
    size_t seen = 0;
    float mark = 0.0f;
    EventToken token;
};

// PlayerAddExp looks the wave up by its index plus one. A wave in the table pays its fixed amount
// on the clear and nothing for kills; otherwise kills pay their own experience and the clear pays
// nothing.
TEST_F(BattleExperienceTest, KillsAndWaveClearsEarnByTheMapsFixedWaveExperience) {
    struct Case {
        const char* name;
        bool table;
        int wave;  // 0-based
        int exp;
        bool kill;
        int gained;
    };
    const OrderedMap<int, int> fixed = {{4, 30}};  // the fourth wave gives 30
    const std::vector<Case> cases = {
        {"a kill on the fixed wave", true, 3, 10, true, 0},
        {"the fixed wave's clear", true, 3, 0, false, 30},
        {"a kill on a wave the table lacks", true, 2, 10, true, 10},
        {"the clear of a wave the table lacks", true, 2, 0, false, 0},
        {"a kill without a table", false, 3, 10, true, 10},
        {"a clear without a table", false, 3, 0, false, 0},
    };
    int updates = 0;
    EventDispatcher::AddEventListener(Texts::EventUpdateExp, token, [&updates] { ++updates; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The world keeps a plain pointer to the test's local table. The last rows set it to null,
        // so it does not outlive the table.
        world->AssignBattleWaveExpDic = c.table ? &fixed : nullptr;
        menu->CurrentSubLevel = c.wave;
        // Three different starts show that the gain is added to each total and not assigned: the
        // fixed wave's clear makes them 35, 37 and 39.
        world->SurplusExp = 5;
        world->SceneLevelExp = 7;
        menu->WaveCacheExp = 9;
        world->PlayerAddExp(c.exp, c.kill);
        EXPECT_EQ(world->SurplusExp, 5 + c.gained);
        EXPECT_EQ(world->SceneLevelExp, 7 + c.gained);
        EXPECT_EQ(menu->WaveCacheExp, 9 + c.gained);
    }
    EXPECT_EQ(updates, 0) << "the display hears of it with the next event";
}

TEST_F(BattleExperienceTest, OneGainTakesSeveralLevelsEachHealingAndReportedOnceInTurn) {
    engine::Node* node = engine::Node::Create("Player");
    CharacterHealth* health = node->AddComponent<CharacterHealth>();
    world->CurrentPlayer = node->AddComponent<Actor>();
    health->MaxHealth = 100.0f;
    health->Health = 50.0f;
    // Paid once for each level taken: 50 + 7 + 7 = 64, well under the maximum, so no clamping
    // hides a missing or extra payment.
    world->influences.TalentProperty->RecoverHpOnLevelUp = 7;
    menu->CurrentSubLevel = 4;
    UserData::UserLevel = 3;

    // 100 leaves level 0 and 190 level 1: 295 takes two levels and leaves 5 toward the third.
    world->SurplusExp = 295;
    world->SceneLevelExp = 295;
    EventDispatcher::TriggerEvent(Texts::EventUpdateExp);
    EXPECT_EQ(world->ExpLevel, 2);
    EXPECT_EQ(world->SurplusExp, 5);
    EXPECT_EQ(world->SceneLevelExp, 0);
    // The need for leaving level 2 is 100 + 2 × 90.
    EXPECT_EQ(display->currentMaxExp, 280);
    EXPECT_FLOAT_EQ(health->Health, 64.0f) << "7 points a level, the maximum unchanged";
    EXPECT_FLOAT_EQ(health->MaxHealth, 100.0f);
    EXPECT_EQ(UserData::LevelPassLevelDic.at(12), 2);

    // The lower level first, the experience toward the two counted once; the header ends on the higher.
    const auto sent = Sent("gt_scene_levup");
    ASSERT_EQ(sent.size(), 2u);
    // The score is the wave index 4 plus one, and max_score_id is the map's best wave plus one,
    // which gives 1 while none is stored. The whole 295 goes to this first event, so the second
    // reports 0.
    EXPECT_EQ(sent[0], R"({"lev":3,"scene_id":12,"scene_lev":1,"max_scene_lev":2,"max_score_id":1,"score":5,)"
                       R"("get_exp":295,"method":"区域完成","scene_aflev":2})");
    EXPECT_EQ(Pairs(sent[1]), R"({"get_exp":0,"method":"区域完成","scene_aflev":3})");
    EXPECT_EQ(nlohmann::json::parse(sent[1])["scene_lev"], 2);
    EXPECT_EQ(GameHelper::_scene_lev, 3);
    EXPECT_EQ(GameHelper::_max_scene_lev, 3);
}

TEST_F(BattleExperienceTest, TheMapsBestLevelOnlyRises) {
    struct Case {
        const char* name;
        int best;  // -1: none stored
        int kept;
        int maxSceneLev;
    };
    const std::vector<Case> cases = {
        {"a higher best is kept", 7, 7, 8},
        {"a lower best is raised", 2, 5, 6},
        {"a map without a best gets one", -1, 5, 6},
    };
    // Each row climbs from level 4 to 5. A stored 7 stays and is sent as 8; a stored 2, or none,
    // becomes 5 and is sent as 6. Calling ExpLevelUp directly puts its argument, 20, into get_exp.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserData::LevelPassLevelDic.clear();
        if (c.best >= 0) UserData::LevelPassLevelDic[12] = c.best;
        UserData::LevelPassWaveDic[12] = 3;
        world->ExpLevel = 4;
        world->ExpLevelUp(20);
        EXPECT_EQ(world->ExpLevel, 5);
        EXPECT_EQ(UserData::LevelPassLevelDic.at(12), c.kept);
        EXPECT_EQ(GameHelper::_max_scene_lev, c.maxSceneLev);
        EXPECT_EQ(GameHelper::_max_score_id, 4);
        EXPECT_EQ(GameHelper::_scene_lev, 6);
        // Reading inside the loop uses up the row's event, so the next row finds just its own.
        const auto sent = Sent("gt_scene_levup");
        ASSERT_EQ(sent.size(), 1u);
        auto json = nlohmann::json::parse(sent[0]);
        EXPECT_EQ(json["max_scene_lev"], c.maxSceneLev);
        EXPECT_EQ(json["scene_lev"], 5) << "the new 0-based level: the one shown before";
        EXPECT_EQ(Pairs(sent[0]), R"({"get_exp":20,"method":"区域完成","scene_aflev":6})");
    }
}

TEST_F(BattleExperienceTest, AtTheLevelCapTheBarStaysFullAndNoLevelIsTaken) {
    StaticDatas::BattleLevelMax = 2;
    // 1000 less 100 and 190 leaves 710 at the cap of 2, which is cut to 190, the need of the step
    // from level 1 to 2. The bar thus shows 190 of 190, and a later 500 is cut the same way
    // without another level event.
    world->SurplusExp = 1000;
    EventDispatcher::TriggerEvent(Texts::EventUpdateExp);
    EXPECT_EQ(world->ExpLevel, 2);
    EXPECT_EQ(world->SurplusExp, 190) << "pinned to the last level's need";
    EXPECT_EQ(display->currentMaxExp, 190);
    world->SurplusExp = 500;
    EventDispatcher::TriggerEvent(Texts::EventUpdateExp);
    EXPECT_EQ(world->ExpLevel, 2);
    EXPECT_EQ(world->SurplusExp, 190);
    EXPECT_EQ(Sent("gt_scene_levup").size(), 2u);
}

TEST_F(BattleExperienceTest, TwoLevelsAtOnceAreAnnouncedAndRewardedOneAtATime) {
    engine::Node* group = engine::Node::Create("GroupExpLevel");
    auto* anim = group->AddComponent<engine::Animation>();
    std::string error;
    anim->AddClip(engine::AnimationClip::Parse(
        nlohmann::json::parse(R"({"length": 0.5, "curves": [{"property": "localScale.x",
                          "keys": [{"time": 0, "value": 1}, {"time": 0.5, "value": 2}]}]})"),
        "LevelUp", error));
    // The clip lasts half a second, so it must still be playing at 1.1, a tenth of a second after
    // the banner.
    menu->GroupExpLevelAnim = anim;
    std::vector<float> banners, panels;
    EventDispatcher::AddEventListener(Texts::EventShowGroupLevelUp, token, [&] { banners.push_back(Now()); });
    EventDispatcher::AddEventListener<bool>(Texts::EventOnPlayerLevelUp, token, [&](bool isLevelUp) {
        EXPECT_TRUE(isLevelUp);
        panels.push_back(Now());
    });

    Mark();
    // 100 + 190 pays for exactly two levels and leaves nothing toward a third.
    world->SurplusExp = 290;
    EventDispatcher::TriggerEvent(Texts::EventUpdateExp);
    ASSERT_EQ(world->ExpLevel, 2);
    RunTo(0.9f);
    EXPECT_TRUE(banners.empty()) << "the check runs a second after the last change";
    RunTo(1.1f);
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_NEAR(banners[0], 1.0f, 1.5f * kFrame);
    EXPECT_TRUE(anim->IsPlaying());
    // By now a second panel could have followed if the levels did not wait for each other; it is
    // held back until RewardedLevel is called.
    RunTo(3.0f);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_NEAR(panels[0], banners[0] + 1.2f, 1.5f * kFrame);

    // The panel closes: the second level is announced at once and the snapshot keeps the first reward.
    world->RewardedLevel();
    EXPECT_EQ(world->RewardedExpLevel, 1);
    ASSERT_EQ(banners.size(), 2u);
    EXPECT_FLOAT_EQ(banners[1], Now());
    ASSERT_TRUE(UserData::battleSnapshot);
    EXPECT_EQ(UserData::battleSnapshot->RewardedExpLevel, 1);
    EXPECT_EQ(UserData::battleSnapshot->ExpLevel, 2);
    const float closed = Now();
    RunTo(closed + 2.0f);
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_NEAR(panels[1], closed + 1.2f, 1.5f * kFrame);

    // The last reward: nothing more is pending.
    world->RewardedLevel();
    EXPECT_EQ(world->RewardedExpLevel, 2);
    EXPECT_EQ(UserData::battleSnapshot->RewardedExpLevel, 2);
    // Three seconds outlast both the one-second check and the 1.2-second wait, so anything still
    // pending would have shown itself.
    RunTo(Now() + 3.0f);
    EXPECT_EQ(banners.size(), 2u);
    EXPECT_EQ(panels.size(), 2u);
}

TEST_F(BattleExperienceTest, ALevelWaitingForItsPanelIsAnnouncedOnlyOnce) {
    int banners = 0, panels = 0;
    EventDispatcher::AddEventListener(Texts::EventShowGroupLevelUp, token, [&] { ++banners; });
    EventDispatcher::AddEventListener<bool>(Texts::EventOnPlayerLevelUp, token, [&](bool) { ++panels; });

    // A wave cleared just after the announcement shows the experience again; its check a second later
    // falls inside the panel's wait.
    Mark();
    world->SurplusExp = 100;
    EventDispatcher::TriggerEvent(Texts::EventUpdateExp);
    // The banner comes at about 1.0 and its panel is due at about 2.2. The event sent at 1.1
    // brings its check at about 2.1, just before the panel, when the level is announced but not
    // yet rewarded.
    RunTo(1.1f);
    ASSERT_EQ(banners, 1);
    EventDispatcher::TriggerEvent(Texts::EventUpdateExp);
    RunTo(5.0f);
    EXPECT_EQ(banners, 1);
    EXPECT_EQ(panels, 1);

    // A battle left during the wait leaves no guard behind: the level is announced again later.
    world->CheckRewardLevel();
    EXPECT_EQ(banners, 2) << "the wait is over: the unrewarded level is announced again";
    // The announcement just made has started a new wait. Leaving must end it, or the check on the
    // next line would stay silent and the count would remain 2.
    world->OnExitBattle();
    world->CheckRewardLevel();
    EXPECT_EQ(banners, 3);
}

TEST_F(BattleExperienceTest, APanelAnsweredAtOnceStillHearsOfTheNextLevel) {
    // The headless battle rewards inside the announcement itself.
    int panels = 0;
    // RewardedLevel runs here while the panel event is still being raised. The wait must already
    // be over at that point; if it ended only after the listeners returned, the next level's
    // announcement would be dropped and the count would stop at 1.
    EventDispatcher::AddEventListener<bool>(Texts::EventOnPlayerLevelUp, token, [&](bool) {
        ++panels;
        world->RewardedLevel();
    });
    Mark();
    world->SurplusExp = 100 + 190 + 280;
    EventDispatcher::TriggerEvent(Texts::EventUpdateExp);
    ASSERT_EQ(world->ExpLevel, 3);
    // The check comes at 1.0 and the panels at about 2.2, 3.4 and 4.6, one wait apart; the last
    // half second leaves room for an unwanted fourth.
    RunTo(1.0f + 3 * 1.2f + 0.5f);
    EXPECT_EQ(panels, 3);
    EXPECT_EQ(world->RewardedExpLevel, 3);
}

TEST_F(BattleExperienceTest, TheStatisticsCountByTableAndAreReportedOncePerRecordWhenTheBattleIsLeft) {
    using P = StatisticsParmType;
    // The three tables count different kinds. Level-up rewards count showing and selecting, area
    // rewards add the video choice, and gun rewards count replacing instead of the video choice.
    // Each list holds a kind its table leaves out, to show that it does not reach the report.
    for (P kind : {P::ShowTimes, P::ShowTimes, P::SelectedTimes, P::ReplaceTimes})
        world->StatisticsLevelUpReward(kind, 5);
    world->StatisticsLevelUpReward(P::ADSelectedTimes, 6);
    for (P kind : {P::ShowTimes, P::SelectedTimes, P::ADSelectedTimes, P::ADSelectedTimes, P::ReplaceTimes})
        world->StatisticsAreaClearReward(kind, 3);
    for (P kind : {P::ShowTimes, P::ShowTimes, P::ReplaceTimes, P::ADSelectedTimes})
        world->StatisticsAllGunReward(kind, 51);
    world->StatisticsAllGunReward(P::SelectedTimes, 52);

    // A reference into the world's table: it must not be used after DoBackToMain, which empties
    // the table.
    const StatisticsBattleRewardSelectedInfo& skill = world->LevelUpRewardStatisticsInfoDic.at(5);
    EXPECT_EQ(skill.Id, 5);
    EXPECT_EQ(skill.ShowTimes, 2);
    EXPECT_EQ(skill.ChooseTimes, 1);
    EXPECT_EQ(skill.ReplacedTimes, 0) << "the level-up table counts no replacement";
    const StatisticsBattleRewardSelectedInfo& unseen = world->LevelUpRewardStatisticsInfoDic.at(6);
    EXPECT_EQ(unseen.Id, 6) << "a kind the table does not count still makes the record";
    EXPECT_EQ(unseen.ShowTimes + unseen.ChooseTimes + unseen.VideoTimes + unseen.ReplacedTimes, 0);
    EXPECT_EQ(world->AreaClearRewardStatisticsInfoDic.at(3).Id, 3);
    EXPECT_EQ(world->AllGunRewardStatisticsInfoDic.at(52).Id, 52);

    // Called only to move past lines sent earlier, so the next call returns just what leaving the
    // battle sends.
    Reported();
    menu->DoBackToMain();
    EXPECT_EQ(menu->state, GameState::Ready);
    // The tables are reported in a fixed order, skills, props, then weapons, and within a table in
    // the order the records were made. Comparing the whole list also catches a record sent twice.
    EXPECT_EQ(Reported(), (std::vector<std::string>{
                              R"(gt_get_skills {"skill_id":5,"show_num":2,"use_num":1})",
                              R"(gt_get_skills {"skill_id":6,"show_num":0,"use_num":0})",
                              R"(gt_get_props {"prop_id":3,"show_num":1,"buy_num":1,"ad_unlock_num":2})",
                              R"(gt_get_weapons {"weapon_id":51,"show_num":2,"use_num":0,"replace_num":1})",
                              R"(gt_get_weapons {"weapon_id":52,"show_num":0,"use_num":1,"replace_num":0})",
                          }));
    EXPECT_TRUE(world->LevelUpRewardStatisticsInfoDic.empty());
    EXPECT_TRUE(world->AreaClearRewardStatisticsInfoDic.empty());
    EXPECT_TRUE(world->AllGunRewardStatisticsInfoDic.empty());

    // The records were removed with the first report, so nothing is left to send.
    menu->DoBackToMain();
    EXPECT_TRUE(Reported().empty()) << "a second return reports nothing more";
}

}  // namespace
}  // namespace game::test
