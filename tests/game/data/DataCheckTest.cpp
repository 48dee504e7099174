/*
 * Runs DataCheck over the shipped data set and over a small invented one, and compares the number
 * of problems and the text of the report. The fixture writes tables and an anchor template that
 * refer to each other correctly; a test then overwrites a table or changes a StaticDatas constant,
 * calls Check to reload and inspect the data, and looks for the line naming table, key and field.
 * Check must follow the writes, because the tables are loaded afresh at that point.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "game/core/Texts.h"
#include "game/data/DataCheck.h"
#include "game/data/GuideStaticData.h"
#include "tests/game/data/GameDataManagerTestFixture.h"

namespace game::test {
namespace {

using ::testing::HasSubstr;

// Works on the real assets with the built-in constants, since those constants name rows of the
// tables too. CheckShippedData loads the tables itself, so the test is left with clearing them;
// the report is printed when the count is not zero.
TEST(DataCheckShippedTest, ShippedDataSetIsConsistent) {
    engine::Resources::SetRoot(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets");
    StaticDatas::ResetToDefaults();
    std::ostringstream report;
    int problems = DataCheck::CheckShippedData(report);
    EXPECT_EQ(problems, 0) << report.str();
    GameDataManager::Clear();
}

// A small map whose tables and anchor template agree, so each test breaks exactly one reference.
class DataCheckFixtureTest : public DataSetFixture {
protected:
    void SetUp() override {
        DataSetFixture::SetUp();
        // The constants refer to tables as well and are checked with them. Each list is emptied or
        // reduced to ids that the tables below contain: weapon 1002 and actor 101.
        StaticDatas::DefaultUnlockedWeaponIds = {1002};
        StaticDatas::UFORewardWeaponIds = {};
        StaticDatas::DefaultWeaponIdDic = {};
        StaticDatas::LoginRewards = {};
        StaticDatas::DefaultBuffAttachedIds = {};
        StaticDatas::BattleShopFixedItemIds = {};
        StaticDatas::DefualtGrenadeWeaponId = 1002;
        StaticDatas::BoomWeaponInfoId = 1002;
        StaticDatas::DroneId = 101;
        StaticDatas::DefaultActorId = 101;
        // Both weapon variants carry the same rows because DataCheck looks ids up in each of them:
        // the DefaultUnlockedWeapon case drops 1002 from Weapons_B alone and still gets a report.
        Write("Datas/Weapons_A", R"([{"ID": 1002}, {"ID": 667}])");
        Write("Datas/Weapons_B", R"([{"ID": 1002}, {"ID": 667}])");
        // Actor 101 is the default actor and the drone; 201 serves as enemy, boss and summoned
        // actor in the tables below.
        Write("Datas/Actors", R"({"101": {"WeaponId": 1002}, "201": {"WeaponId": 1002}})");
        Write("Datas/SpawnInfos", R"({"1": [{"EnemyProbDic": {"201": 1.0}}]})");
        Write("Datas/AreaConnection", R"({"1": {"A1a": ["A1b"]}})");
        // The zone key joins area and zone, so A1a_1 is found in the template below as A1, then a,
        // then 1, with anchor 301 among that zone's points.
        Write("Datas/AreaUnits", R"({"1": {"A1a_1": [{"AnchorId": 301, "ObstaclePath": "Units/Door"}]}})");
        Write("Datas/AssignLevelUpRewardInfo", R"({"1": {}})");
        Write("Datas/AssignBattleShopRewardInfo", R"({"1": {}})");
        Write("Datas/AssignBattleWaveExp", R"({"1": {"1": 10}})");
        Write("Datas/BossGroup", R"({"1": [{"ActorId": 201, "AnchorId": 401, "BossAreaName": "B1a"}]})");
        Write("Datas/SuperFireInfo", R"([{"Id": 1, "WeaponId": 1002}])");
        Write("Datas/SummonIdsByBigMap", R"({"1": [201]})");
        Write("Scenes/Battle_Test", R"({"name": "Battle_Test", "nodes": []})");
        // One empty row is enough for the single map; an empty list instead is the MapUnlockReward
        // case.
        Write("Datas/BigMapUnlockRewardInfo", R"([{}])");
        // The equipment's LevelUpCostId and Type are matched by the two tables that follow, and
        // FirstLowChestWeaponId in StaticDatas expects id 10001 at quality 0.
        Write("Datas/RoleEquipInfo", R"([{"Id": 10001, "Quality": 0, "Type": 0, "LevelUpCostId": 1}])");
        Write("Datas/EquipLevelUpItem", R"([{"Id": 1}])");
        Write("Datas/EquipGrowFactor", R"([{"Type": 0}])");
        // The tutorial's first step names anchor 10001 of the first map.
        Write("SceneAnchors/Anchors_Test", R"({"name": "Anchors", "children": [
            {"name": "A1", "children": [
                {"name": "a", "children": [{"name": "1", "children": [{"name": "points", "children": [{"name": "301"}, {"name": "10001"}]}]}]},
                {"name": "b", "children": [{"name": "1"}]}]},
            {"name": "B1", "children": [
                {"name": "a", "children": [{"name": "1", "children": [{"name": "points", "children": [{"name": "401"}]}]}]}]}]})");
        WriteMap(R"("AssignStartArea": "A1a")");
    }

    // Writes the only row of the map table, whose ids of 1 point at the entries made in SetUp. The
    // extra text is spliced in as the last members of the row after a comma, so it must hold at
    // least one JSON member and no trailing comma.
    void WriteMap(const std::string& extra) {
        Write("Datas/BigMapData_A", R"([{"Id": 1, "EnemiesId": 1, "ConnectionId": 1, "UnitsId": 1,
            "AssignLevelUpRewardId": 1, "AssignBattleShopRewardId": 1, "AssignBattleWaveExpId": 1,
            "SuperFireId": 1, "SummonInfoId": 1, "BossGroupIds": [1], "SceneName": "Battle_Test",
            "SceneAnchorPath": "SceneAnchors/Anchors_Test", )" +
                                        extra + "}]");
    }

    // Reloads before checking, so that files written since the last call count. The report is
    // emptied first, because a test may check several times and a line from an earlier run would
    // otherwise satisfy a later search.
    int Check() {
        report_.str("");
        GameDataManager::Clear();
        GameDataManager::LoadStaticDatas();
        return DataCheck::CheckData(report_);
    }

    std::ostringstream report_;
};

// The second half moves WeaponId to 201, which is an actor but no weapon. It passes because Type 1
// makes the check look among the actors.
TEST_F(DataCheckFixtureTest, ConsistentFixturePasses) {
    EXPECT_EQ(Check(), 0) << report_.str();
    // A summoning special attack names the actor it spawns.
    Write("Datas/SuperFireInfo", R"([{"Id": 1, "WeaponId": 201, "Type": 1}])");
    EXPECT_EQ(Check(), 0) << report_.str();
}

// Three gaps are planted: the first source has no row, the second has an empty third column, and
// the image row stops after three columns. Check is not used here because InitLanguages has to run
// between loading and checking.
TEST_F(DataCheckFixtureTest, EveryCatalogueTextNeedsATranslationInEveryColumn) {
    nlohmann::ordered_json texts = nlohmann::ordered_json::object();
    const std::vector<std::string>& sources = Texts::LocalisedSources();
    ASSERT_GT(sources.size(), 2u);
    for (size_t i = 1; i < sources.size(); ++i) texts[sources[i]] = {sources[i], "ja", "ko", "en"};
    texts[sources[1]] = {sources[1], "ja", "", "en"};
    Write("Datas/texts", texts.dump());
    Write("Datas/images", R"({"img_logo": ["img_logo_cn", "img_logo_jp", "img_logo_kr"]})");
    GameDataManager::Clear();
    GameDataManager::LoadStaticDatas();
    GameDataManager::InitLanguages();
    report_.str("");
    EXPECT_EQ(DataCheck::CheckData(report_), 3) << report_.str();
    EXPECT_THAT(report_.str(), HasSubstr("Datas/texts, " + sources[1] + ", KR: no text for this language\n"));
    EXPECT_THAT(report_.str(), HasSubstr("Datas/images, img_logo, EN: no text for this language\n"));
    EXPECT_THAT(report_.str(),
                HasSubstr("Datas/texts, " + sources[0] + ", -: the catalogue's text has no translations\n"));
}

// One broken reference, by name: the table to overwrite (empty JSON removes it) and the line it must produce.
struct BrokenReference {
    // Becomes the suffix of the test's name, where googletest wants unique names of plain letters
    // and digits.
    const char* name;
    const char* path;
    const char* json;
    const char* line;
};

// googletest finds this overload by argument-dependent lookup and prints the table's path instead
// of the struct's raw bytes.
void PrintTo(const BrokenReference& c, std::ostream* os) {
    *os << c.path;
}

class DataCheckBrokenTest : public DataCheckFixtureTest,
                            public ::testing::WithParamInterface<BrokenReference> {};

// At least one problem is asked for rather than exactly one, since a single change may break
// several references. Searching for the line together with its line end rules out a longer message
// that merely begins the same way.
TEST_P(DataCheckBrokenTest, IsReportedByTableKeyAndField) {
    const BrokenReference& c = GetParam();
    if (std::string(c.json).empty()) {
        Remove(c.path);
    } else {
        Write(c.path, c.json);
    }
    EXPECT_GE(Check(), 1);
    EXPECT_THAT(report_.str(), HasSubstr(std::string(c.line) + "\n")) << report_.str();
}

// Each case changes one file of the consistent data set. SuperFireActor and SuperFireWeapon use
// the two sides of Type: 1002 is no actor and 201 is no weapon. The last three guard the int
// range, which ends at 2147483647; two talents with 2000000000 levels each add up to 4000000000,
// so the sum has to be formed in a wider type to be reported as such.
INSTANTIATE_TEST_SUITE_P(
    Tables, DataCheckBrokenTest,
    ::testing::Values(
        BrokenReference{"ActorWeapon", "Datas/Actors",
                        R"({"101": {"WeaponId": 1002}, "201": {"WeaponId": 9999}})",
                        "Datas/Actors, 201, WeaponId: weapon 9999 does not exist in Datas/Weapons_A"},
        BrokenReference{"SpawnEnemy", "Datas/SpawnInfos", R"({"1": [{"EnemyProbDic": {"205": 1.0}}]})",
                        "Datas/SpawnInfos, 1[0], EnemyProbDic: actor 205 does not exist"},
        BrokenReference{
            "BossArea", "Datas/BossGroup",
            R"({"1": [{"ActorId": 201, "AnchorId": 401, "BossAreaName": "B2a"}]})",
            "Datas/BossGroup, 1, [0].BossAreaName: area 'B2a' is not declared in SceneAnchors/Anchors_Test"},
        BrokenReference{
            "BossAnchor", "Datas/BossGroup",
            R"({"1": [{"ActorId": 201, "AnchorId": 402, "BossAreaName": "B1a"}]})",
            "Datas/BossGroup, 1, [0].AnchorId: anchor '402' is not declared in SceneAnchors/Anchors_Test"},
        BrokenReference{
            "ConnectedArea", "Datas/AreaConnection", R"({"1": {"A1a": ["A1c"]}})",
            "Datas/AreaConnection, 1, A1a: area 'A1c' is not declared in SceneAnchors/Anchors_Test"},
        BrokenReference{
            "UnitZone", "Datas/AreaUnits", R"({"1": {"A1a_2": []}})",
            "Datas/AreaUnits, 1, A1a_2: zone 'A1a_2' is not declared in SceneAnchors/Anchors_Test"},
        BrokenReference{"MapSummonList", "Datas/SummonIdsByBigMap", R"({"2": [201]})",
                        "Datas/BigMapData_A, 0, SummonInfoId: summon list 1 does not exist"},
        BrokenReference{
            "WidgetWeapon", "Datas/WeaponWidgetInfo", R"([{"Id": 1, "UsableWeapon": [1002, 1003]}])",
            "Datas/WeaponWidgetInfo, 1, UsableWeapon[1]: weapon 1003 does not exist in Datas/Weapons_A"},
        BrokenReference{
            "DefaultUnlockedWeapon", "Datas/Weapons_B", R"([{"ID": 667}])",
            "StaticDatas, DefaultUnlockedWeaponIds, 1002: weapon 1002 does not exist in Datas/Weapons_B"},
        BrokenReference{"RewardSkill", "Datas/LevelUpRewardInfo_A",
                        R"([{"Id": 9, "Type": 5, "BuffType": 34, "WeaponId": 77}])",
                        "Datas/LevelUpRewardInfo_A, 9, WeaponId: active skill 77 does not exist"},
        BrokenReference{"SuperFireActor", "Datas/SuperFireInfo",
                        R"([{"Id": 1, "WeaponId": 1002, "Type": 1}])",
                        "Datas/SuperFireInfo, 1, WeaponId: actor 1002 does not exist"},
        BrokenReference{"SuperFireWeapon", "Datas/SuperFireInfo",
                        R"([{"Id": 1, "WeaponId": 201, "Type": 0}])",
                        "Datas/SuperFireInfo, 1, WeaponId: weapon 201 does not exist in Datas/Weapons_A"},
        BrokenReference{
            "QuestRewardEquipment", "Datas/QuestsStaticData",
            R"([{"Id": 1, "OpenOtherIds": [2], "Rewards": [{"Type": 12, "Id": 5, "Quality": 1}]}])",
            "Datas/QuestsStaticData, 1, Rewards[0].Id: equipment 5 of quality 1 does not exist"},
        BrokenReference{"QuestOpensQuest", "Datas/QuestsStaticData", R"([{"Id": 1, "OpenOtherIds": [2]}])",
                        "Datas/QuestsStaticData, 1, OpenOtherIds[0]: quest 2 does not exist"},
        BrokenReference{"RandomEventQuestion", "Datas/BattleRandomEventInfo",
                        R"([{"Id": 3, "QAndARandomEventIds": [8]}])",
                        "Datas/BattleRandomEventInfo, 3, QAndARandomEventIds[0]: question 8 does not exist"},
        BrokenReference{
            "AnswerReward", "Datas/QAndAEventInfo", R"([{"Id": 8, "ItemIdYes": 41}])",
            "Datas/QAndAEventInfo, 8, ItemIdYes: reward 41 does not exist in Datas/LevelUpRewardInfo_A"},
        BrokenReference{
            "InterveneRewardActor", "Datas/BattleInterveneData",
            R"([{"Id": 2, "InterveneRewards": [{"RewardType": 9, "RewardId": 205}]}])",
            "Datas/BattleInterveneData, 2, InterveneRewards[0].RewardId: actor 205 does not exist"},
        BrokenReference{"MapScene", "Scenes/Battle_Test", "",
                        "Datas/BigMapData_A, 0, SceneName: scene 'Scenes/Battle_Test' does not exist"},
        BrokenReference{"ActorTemplate", "Datas/Actors",
                        R"({"101": {"WeaponId": 1002, "Prefab": "Nobody"}, "201": {"WeaponId": 1002}})",
                        "Datas/Actors, 101, Prefab: template 'Avatars/Nobody' does not exist"},
        BrokenReference{"TalentBuff", "Datas/TalentInfo",
                        R"([{"Id": 5, "TalentType": 1, "BuffType": 88, "Count": 77}])",
                        "Datas/TalentInfo, 5, Count: buff 77 does not exist"},
        BrokenReference{"BuffSummonedActor", "Datas/BuffData",
                        R"([{"Id": 3, "AffectType": 97, "SummonType": 0, "AffectValue": 205}])",
                        "Datas/BuffData, 3, AffectValue: actor 205 does not exist"},
        BrokenReference{
            "WidgetScope", "Datas/WeaponWidgetInfo", R"([{"Id": 1, "Type": 1, "Zoom": [99]}])",
            "Datas/WeaponWidgetInfo, 1, Zoom[0]: scope 99 does not exist in StaticDatas.ScopeInfos"},
        BrokenReference{
            "FirstChestEquipment", "Datas/RoleEquipInfo",
            R"([{"Id": 10001, "Quality": 1, "Type": 0, "LevelUpCostId": 1}])",
            "StaticDatas, FirstLowChestWeaponId, value: equipment 10001 of quality 0 does not exist"},
        BrokenReference{"QuestRewardChest", "Datas/QuestsStaticData",
                        R"([{"Id": 1, "Rewards": [{"Type": 11, "Id": 3}]}])",
                        "Datas/QuestsStaticData, 1, Rewards[0].Id: chest kind 3 does not exist"},
        BrokenReference{"MapUnlockReward", "Datas/BigMapUnlockRewardInfo", "[]",
                        "Datas/BigMapData_A, 0, -: no row of Datas/BigMapUnlockRewardInfo for this map"},
        BrokenReference{"MagazineBeyondInt", "Datas/Weapons_A",
                        R"([{"ID": 1002, "MagazineSize": 2000000000}, {"ID": 667}])",
                        "Datas/Weapons_A, 1002, MagazineSize: the magazine at the top star with the largest "
                        "attachments is 4000000000, beyond the int range"},
        BrokenReference{
            "AttackBeyondInt", "Datas/Weapons_A", R"([{"ID": 1002, "Attack": 100000000}, {"ID": 667}])",
            "Datas/Weapons_A, 1002, Attack: the attack or level-up price at level 100 goes beyond "
            "the int range"},
        BrokenReference{
            "TalentLevelsBeyondInt", "Datas/TalentInfo",
            R"([{"Id": 1, "MaxLevel": 2000000000}, {"Id": 2, "MaxLevel": 2000000000}])",
            "Datas/TalentInfo, -, MaxLevel: the training talents' levels add up to 4000000000, beyond "
            "the int range"}),
    [](const ::testing::TestParamInfo<BrokenReference>& info) { return std::string(info.param.name); });

// Both map tables and the tutorial share anchor templates, and the check runs again after each change of
// data: a template is parsed once and again only when its file changed.
TEST_F(DataCheckFixtureTest, AnchorTemplatesAreParsedOnceUntilTheirFileChanges) {
    const std::string valid = *engine::Resources::LoadText("SceneAnchors/Anchors_Test");
    // Cut off in mid-object, so parsing fails and is logged as an error.
    Write("SceneAnchors/Anchors_Test", "{\"name\": ");
    // Gives the second map table the same row, so two maps name the broken template.
    Write("Datas/BigMapData_B", *engine::Resources::LoadText("Datas/BigMapData_A"));
    for (int run = 0; run < 2; ++run) {
        // A fresh capture for each run keeps the counts apart. Both runs report two problems, but
        // the second logs no error: the failed parse is remembered as long as the file is
        // unchanged.
        engine::LogCapture capture;
        EXPECT_EQ(Check(), 2) << report_.str();  // the template is missing for both maps
        EXPECT_EQ(capture.Count(engine::LogLevel::Error), run == 0 ? 1u : 0u) << "run " << run;
    }
    // Writing the file again is the change that makes the template be parsed anew.
    Write("SceneAnchors/Anchors_Test", valid);
    EXPECT_EQ(Check(), 0) << report_.str();
}

TEST_F(DataCheckFixtureTest, TutorialAnchorsMustBeInTheFirstMapsTemplate) {
    // The list shares this step, so clearing ShowGuideGirl3D further down takes effect without
    // adding it again.
    auto step = std::make_shared<GuideStaticData>();
    step->Id = 9001;
    step->ShowGuideGirl3D = true;
    step->GuideGirlPoint = "777";
    StaticDatas::GuideStaticDatas_A.push_back(step);
    EXPECT_EQ(Check(), 1) << report_.str();
    EXPECT_THAT(report_.str(),
                HasSubstr("StaticDatas.GuideStaticDatas_A, 9001, GuideGirlPoint: anchor '777' is "
                          "not declared in SceneAnchors/Anchors_Test\n"));
    step->ShowGuideGirl3D = false;  // a step without the 3D guide names no anchor
    EXPECT_EQ(Check(), 0) << report_.str();
}

TEST_F(DataCheckFixtureTest, MapNamesMustBeDeclaredInItsTemplate) {
    // Area A9x does not exist at all. For A1b_7 the area A1b does, but its only zone is 1, so the
    // zone part is checked too.
    WriteMap(R"("AssignStartArea": "A9x", "ReplaceSmallBossAFName": "A1b_7")");
    EXPECT_EQ(Check(), 2) << report_.str();
    EXPECT_THAT(report_.str(), HasSubstr("Datas/BigMapData_A, 0, AssignStartArea: area 'A9x'"));
    EXPECT_THAT(report_.str(), HasSubstr("Datas/BigMapData_A, 0, ReplaceSmallBossAFName: zone 'A1b_7'"));

    WriteMap(R"("AssignStartArea": "A1b", "ReplaceSmallBossAFName": "A1b_1")");
    EXPECT_EQ(Check(), 0) << report_.str();
}

TEST_F(DataCheckFixtureTest, ShippedCheckReportsATableThatDoesNotLoad) {
    // The list breaks off after an opening brace, so the table cannot be loaded. CheckShippedData
    // does its own loading and counts that failure as one problem.
    Write("Datas/BuffData", "[{");
    std::ostringstream report;
    EXPECT_EQ(DataCheck::CheckShippedData(report), 1);
    EXPECT_THAT(report.str(), HasSubstr("Datas/BuffData"));
}

}  // namespace
}  // namespace game::test
