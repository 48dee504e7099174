// Reading and writing the static data records by property name.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/core/JsonRead.h"
#include "game/data/ActiveSkillInfo.h"
#include "game/data/ActorInfo.h"
#include "game/data/AssignEnemyAnchor.h"
#include "game/data/BattleRandomEventInfo.h"
#include "game/data/BigMapInfo.h"
#include "game/data/BigMapUnlockReward.h"
#include "game/data/BuffData.h"
#include "game/data/EffectInfluenceData.h"
#include "game/data/EnemySpawnInfo.h"
#include "game/data/EquipInfluenceData.h"
#include "game/data/InterveneReward.h"
#include "game/data/QuestsStaticData.h"
#include "game/data/ScopeInfo.h"
#include "game/data/SecretMissionInfo.h"
#include "game/data/TalentInfluenceData.h"
#include "game/data/UnitInfo.h"
#include "game/data/WeaponInfo.h"
#include "game/data/WeaponWidgetInfluenceData.h"

namespace game {
namespace {

using json = nlohmann::ordered_json;

// Every key of `expected` appears in `actual` with the same value; objects nested in objects and
// arrays may carry further keys (the defaults of their records).
void ExpectSubset(const json& expected, const json& actual, const std::string& path = "") {
    // The path grows with the recursion and starts with a dot, as in ".SlotInfos[0].Type", so a
    // failure names the exact value. An ASSERT leaves only the current call, so the caller still
    // goes on to its remaining keys.
    if (expected.is_object()) {
        ASSERT_TRUE(actual.is_object()) << path;
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            // Must stop here when the key is missing, because operator[] on a const json requires
            // the key to exist.
            ASSERT_TRUE(actual.contains(it.key())) << path << "." << it.key();
            ExpectSubset(it.value(), actual[it.key()], path + "." + it.key());
        }
    } else if (expected.is_array()) {
        ASSERT_TRUE(actual.is_array()) << path;
        // Arrays get no leeway in length, unlike objects, and the equal size also keeps actual[i]
        // in range.
        ASSERT_EQ(expected.size(), actual.size()) << path;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ExpectSubset(expected[i], actual[i], path + "[" + std::to_string(i) + "]");
        }
    } else {
        EXPECT_EQ(expected, actual) << path;
    }
}

// Reads the row into a T and writes that T out again, so a test can inspect any record as JSON
// without naming its members. Members the row leaves out show up with their defaults.
template <class T>
json ReadAndWrite(const json& row) {
    return json(row.get<T>());
}

// The function pointer hides the record type, which lets one parameterised test body cover records
// of different types.
struct DefaultsCase {
    const char* record;
    json (*readEmpty)();
    json expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the record's name instead
// of the raw bytes of the case.
void PrintTo(const DefaultsCase& c, std::ostream* os) {
    *os << c.record;
}

// Takes no arguments, so that each instance fits the readEmpty pointer of DefaultsCase.
template <class T>
json FromEmpty() {
    return ReadAndWrite<T>(json::object());
}

class RecordDefaults : public testing::TestWithParam<DefaultsCase> {};

TEST_P(RecordDefaults, EmptyRowKeepsConstructorDefaults) {
    ExpectSubset(GetParam().expected, GetParam().readEmpty());
}

// The rows name mainly defaults that a zeroed record would get wrong, such as "21", 1.0 or -1. A
// nullptr value means that an absent optional is still written, as null, rather than left out. The
// record name becomes the test name's suffix, so it has to be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(
    Tables, RecordDefaults,
    testing::Values(
        DefaultsCase{"ActorInfo",
                     FromEmpty<ActorInfo>,
                     {{"SpawnPointGroup", "21"},
                      {"ForceScale", 1.0},
                      {"UsePointAngle", true},
                      {"FlightHeight", 0.0},
                      {"HP", 0},
                      {"AIConfig", nullptr}}},
        DefaultsCase{"WeaponInfo",
                     FromEmpty<WeaponInfo>,
                     {{"HitActorLife", 2.0},
                      {"HitSceneLife", 2.0},
                      {"HitExplodeLife", 2.0},
                      {"IsAimFire", true},
                      {"IsScope", false},
                      {"MagazineSizeFactor", 1.0},
                      {"BuffAmmoScale", 1.0},
                      {"Type", 0},
                      {"BulletType", 0},
                      {"Grade", 0}}},
        DefaultsCase{
            "BuffData", FromEmpty<BuffData>, {{"AffectPercent", 1.0}, {"Prob", 1.0}, {"AffectValue", 0}}},
        DefaultsCase{"ActiveSkillInfo", FromEmpty<ActiveSkillInfo>, {{"MaxCount", 1}, {"MaxEnergy", 0}}},
        DefaultsCase{
            "InterveneReward",
            FromEmpty<InterveneReward>,
            {{"InterveneAssignFactor", -1.0}, {"EnemyMaxCount", -1}, {"InterveneMultiplyFactor", 0.0}}},
        DefaultsCase{
            "QuestsStaticData", FromEmpty<QuestsStaticData>, {{"ActiveSceneId", -1}, {"CompleteParam1", 0}}},
        DefaultsCase{"BattleRandomEventInfo", FromEmpty<BattleRandomEventInfo>, {{"MaxShowTime", -1}}},
        DefaultsCase{"SecretMissionInfo", FromEmpty<SecretMissionInfo>, {{"UnlockInfos", nullptr}}}),
    [](const testing::TestParamInfo<DefaultsCase>& info) { return std::string(info.param.record); });

// The battle modifier records start with every member 0 or false.
template <class T>
void ExpectAllZero() {
    const json j = T{};
    // Without this check a record that writes no members would pass, because the loop would have
    // nothing to look at.
    ASSERT_FALSE(j.empty());
    for (auto it = j.begin(); it != j.end(); ++it) {
        // Booleans need their own branch, as get<double> throws on them; integers and floats both
        // convert to double.
        if (it->is_boolean()) {
            EXPECT_FALSE(it->get<bool>()) << it.key();
        } else {
            EXPECT_EQ(0.0, it->get<double>()) << it.key();
        }
    }
}

// Starts with the zero check for the four modifier records, then reads four members by name and
// writes them back.
TEST(RecordModifiers, StartAtZeroAndRoundTripByMemberName) {
    ExpectAllZero<EffectInfluenceData>();
    ExpectAllZero<TalentInfluenceData>();
    ExpectAllZero<EquipInfluenceData>();
    ExpectAllZero<WeaponWidgetInfluenceData>();

    // The f suffix matters: the saved double is the widened float, about 0.36000001, so it comes
    // back identical. A plain 0.36 would change on its way through the float member and fail the
    // exact comparison in ExpectSubset.
    const json saved = {
        {"DroneReduceCD", 0.36f}, {"Boom", true}, {"Attack", 7}, {"DamageReductionPercent", 0.25}};
    const auto buffs = saved.get<EffectInfluenceData>();
    EXPECT_FLOAT_EQ(0.36f, buffs.DroneReduceCD);
    EXPECT_TRUE(buffs.Boom);
    EXPECT_EQ(7, buffs.Attack);
    ExpectSubset(saved, json(buffs));
}

// One row covers plain members, an enum given as a number, a list whose second entry is empty, and
// an optional record both present and null. A null is accepted for the optional, whereas
// RecordBadValue shows that it is an error for a number.
TEST(RecordBinding, ReadsFieldsByNameAndKeepsDefaultsOfMissingOnes) {
    const json row = json::parse(R"({
        "Id": 99, "Prefab": "Soldier_A", "HP": 350, "CritRate": 0.25, "IsBoss": true, "Type": 2,
        "SpawnEffects": [{"Path": "Effects/Spawn", "Life": 1.5}, {}],
        "AIConfig": {"BTNames": ["Patrol", "Attack"]},
        "ChangeGroupFriendAIConfig": null
    })");
    const auto actor = row.get<ActorInfo>();
    EXPECT_EQ(99, actor.Id);
    EXPECT_EQ("Soldier_A", actor.Prefab);
    EXPECT_EQ(350, actor.HP);
    EXPECT_FLOAT_EQ(0.25f, actor.CritRate);
    EXPECT_TRUE(actor.IsBoss);
    EXPECT_EQ(ActorType::Helicopter, actor.Type);
    // Guards the indexing below, which would read past the end of a shorter list.
    ASSERT_EQ(2u, actor.SpawnEffects.size());
    EXPECT_EQ("Effects/Spawn", actor.SpawnEffects[0].Path);
    EXPECT_FLOAT_EQ(1.5f, actor.SpawnEffects[0].Life);
    EXPECT_TRUE(actor.SpawnEffects[1].Path.empty());
    ASSERT_TRUE(actor.AIConfig.has_value());
    EXPECT_EQ((std::vector<std::string>{"Patrol", "Attack"}), actor.AIConfig->BTNames);
    EXPECT_TRUE(actor.AIConfig->FSMNames.empty());
    EXPECT_FALSE(actor.ChangeGroupFriendAIConfig.has_value());
    // Keys the row does not name keep the constructor defaults.
    EXPECT_EQ("21", actor.SpawnPointGroup);
    EXPECT_TRUE(actor.UsePointAngle);
    EXPECT_FLOAT_EQ(1.0f, actor.ForceScale);
}

// JSON keys are text, so "1002" and "-7" have to become integers on reading and text again on
// writing, without being sorted on the way.
TEST(RecordBinding, IntegerKeyedMapsReadFromStringKeysInFileOrder) {
    const auto weapon =
        json::parse(
            R"({"WeaponStarBuffsDic": {"1": [11, 12], "3": [13]}, "WeaponStarWidgetsDic": {"2": 2001}})")
            .get<WeaponInfo>();
    EXPECT_EQ((OrderedMap<int, std::vector<int>>{{1, {11, 12}}, {3, {13}}}), weapon.WeaponStarBuffsDic);
    EXPECT_EQ((OrderedMap<int, int>{{2, 2001}}), weapon.WeaponStarWidgetsDic);

    // Weighted draws walk the weights in the file's order, not in the order of the ids.
    const auto wave = json::parse(R"({"EnemyProbDic": {"1002": 0.5, "-7": 2, "301": 1}, "IsBossWave": true,
        "AssignEnemyAnchors": [[{"ActorId": 5, "AnchorId": 3}], []]})")
                          .get<EnemySpawnInfo>();
    EXPECT_EQ((OrderedMap<int, float>{{1002, 0.5f}, {-7, 2.0f}, {301, 1.0f}}), wave.EnemyProbDic);
    // The anchors are a list of lists, and the empty second list must keep its place instead of
    // being dropped.
    ASSERT_EQ(2u, wave.AssignEnemyAnchors.size());
    EXPECT_EQ(5, wave.AssignEnemyAnchors[0][0].ActorId);
    EXPECT_FALSE(wave.AssignEnemyAnchors[0][0].AIConfig.has_value());
    EXPECT_TRUE(wave.AssignEnemyAnchors[1].empty());
    // Written back with string keys, in the same order.
    const json written = json(wave)["EnemyProbDic"];
    EXPECT_EQ(0.5, written["1002"].get<double>());
    // Any sorting would show here, since "-7" comes before "1002" both as a number and as text.
    EXPECT_EQ("1002", written.begin().key());

    const auto event = json::parse(R"({"ChooseOneItemIdProbs": {"1016": 0.25, "1005": 0.5, "1013": 0.25}})")
                           .get<BattleRandomEventInfo>();
    // Collects the ids by iterating, so the order itself is checked: sorted ids would give 1005,
    // 1013, 1016.
    std::vector<int> rewards;
    for (const auto& [id, weight] : event.ChooseOneItemIdProbs) rewards.push_back(id);
    EXPECT_EQ((std::vector<int>{1016, 1005, 1013}), rewards);
}

// Null and a missing key both read as no value, while [] reads as a list that exists and is empty.
// Code that tests only for emptiness would merge the two.
TEST(RecordBinding, AbsentAndEmptyUnlockListsStayDistinct) {
    EXPECT_FALSE(json::parse(R"({"UnlockInfos": null})").get<SecretMissionInfo>().UnlockInfos.has_value());
    const auto empty = json::parse(R"({"UnlockInfos": []})").get<SecretMissionInfo>();
    ASSERT_TRUE(empty.UnlockInfos.has_value());
    EXPECT_TRUE(empty.UnlockInfos->empty());
    const auto one = json::parse(R"({"Id": 4, "Reward": {"Type": 0, "Count": 50},
        "UnlockInfos": [{"UnlockType": 4, "CompareType": 1, "ParamInt": 2}]})")
                         .get<SecretMissionInfo>();
    EXPECT_EQ(50, one.Reward.Count);
    // Stops the test before the entry is read if the list came back with another size.
    ASSERT_EQ(1u, one.UnlockInfos->size());
    EXPECT_EQ(UnlockType::PassMapIndex, (*one.UnlockInfos)[0].UnlockType);
    EXPECT_EQ(CompareType::EGreater, (*one.UnlockInfos)[0].CompareType);
    // The distinction survives a write and a read.
    EXPECT_FALSE(
        json(json::parse(R"({})").get<SecretMissionInfo>()).get<SecretMissionInfo>().UnlockInfos.has_value());
    EXPECT_TRUE(json(empty).get<SecretMissionInfo>().UnlockInfos.has_value());
}

// A component that the object leaves out reads as 0, as z does here, and whole numbers are
// accepted for floats.
TEST(RecordBinding, VectorsReadFromXyzObjects) {
    const auto scope =
        json::parse(R"({"Fov": 30, "AimOffset": {"x": 0.5, "y": -1}, "Mode": 3})").get<ScopeInfo>();
    EXPECT_FLOAT_EQ(30.0f, scope.Fov);
    EXPECT_FLOAT_EQ(0.5f, scope.AimOffset.x);
    EXPECT_FLOAT_EQ(-1.0f, scope.AimOffset.y);
    EXPECT_FLOAT_EQ(0.0f, scope.AimOffset.z);
    EXPECT_EQ(ScopeMode::Scope, scope.Mode);
    // Writing gives all three components, including the z that the row never named.
    EXPECT_EQ((json{{"x", 0.5}, {"y", -1.0}, {"z", 0.0}}), json(scope)["AimOffset"]);
}

// The field is the full path expected from JsonFieldError: dots before members and map keys,
// brackets around list positions.
struct BadCase {
    const char* name;
    const char* row;
    const char* field;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordBadValue : public testing::TestWithParam<BadCase> {};

// The error must carry the path and also show it in its message. Only JsonFieldError is caught, so
// an exception of another type fails the test. For the row that is not an object the path is
// empty, and the search in the message then always succeeds.
TEST_P(RecordBadValue, ThrowsNamingTheField) {
    const json row = json::parse(GetParam().row);
    try {
        (void)row.get<WeaponInfo>();
        FAIL() << "no error for " << GetParam().row;
    } catch (const JsonFieldError& e) {
        EXPECT_EQ(GetParam().field, e.Field());
        EXPECT_NE(std::string::npos, std::string(e.what()).find(GetParam().field));
    }
}

// Positions count from 0, so "SlotInfos[1].Type" is the second slot, after a valid empty one, and
// "WeaponStarBuffsDic.1[1]" is the second entry under key "1". "2x" has to fail although it begins
// with a digit. The range rows cover both number forms: 1e10 is parsed as a float and 3000000000
// as an integer, and both exceed the largest 32-bit int, 2147483647.
INSTANTIATE_TEST_SUITE_P(
    WeaponRow, RecordBadValue,
    testing::Values(
        BadCase{"TextForNumber", R"({"Attack": "high"})", "Attack"},
        BadCase{"NullForNumber", R"({"Grade": null})", "Grade"},
        BadCase{"NumberForBool", R"({"UnlimitedAmmo": 1})", "UnlimitedAmmo"},
        BadCase{"NumberForText", R"({"Name": 5})", "Name"},
        BadCase{"ObjectForList", R"({"BuffIds": {"a": 1}})", "BuffIds"},
        BadCase{"NestedEnum", R"({"SlotInfos": [{}, {"Type": "Sight"}]})", "SlotInfos[1].Type"},
        BadCase{"MapKeyNotInteger", R"({"WeaponStarWidgetsDic": {"two": 1}})", "WeaponStarWidgetsDic.two"},
        BadCase{"MapKeyTrailingText", R"({"WeaponStarWidgetsDic": {"2x": 1}})", "WeaponStarWidgetsDic.2x"},
        BadCase{"MapValue", R"({"WeaponStarBuffsDic": {"1": [1, true]}})", "WeaponStarBuffsDic.1[1]"},
        BadCase{"EnumBeyondItsRange", R"({"Type": 1e300})", "Type"},
        BadCase{"IntBeyondItsRange", R"({"Attack": 1e10})", "Attack"},
        BadCase{"IntBeyondItsRangeAsInteger", R"({"MagazineSize": 3000000000})", "MagazineSize"},
        BadCase{"FloatBeyondItsRange", R"({"HitActorLife": -1e300})", "HitActorLife"},
        BadCase{"ListEntryBeyondItsRange", R"({"BuffIds": [1, 1e20]})", "BuffIds[1]"},
        BadCase{"RowNotObject", R"([1, 2])", ""}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// A null row becomes a null pointer but keeps its place, so positions in the list still match the
// rows of the table.
TEST(RecordBinding, NullRowsOfSharedTablesReadAsAbsent) {
    std::vector<std::shared_ptr<BigMapUnlockReward>> rows;
    JsonRead::Get(
        json::parse(R"([{"Skills": [3, 4], "WeaponWidgets": [{"Type": 13, "WeaponWidgetId": 7}]}, null])"),
        rows);
    ASSERT_EQ(2u, rows.size());
    // Has to be an ASSERT, since the lines below dereference the pointer.
    ASSERT_TRUE(rows[0]);
    EXPECT_EQ((std::vector<int>{3, 4}), rows[0]->Skills);
    EXPECT_EQ(RewardType::WeaponWidget, rows[0]->WeaponWidgets.at(0).Type);
    EXPECT_EQ(7, rows[0]->WeaponWidgets.at(0).WeaponWidgetId);
    EXPECT_FALSE(rows[1]);
}

// The error path is put together across all levels: map key 5, area name, list position, then
// member, giving "5.Zone_A[0].Type".
TEST(RecordBinding, NestedTableShapesReadAndNameTheFailingEntry) {
    // Units id -> area name -> units, as the area-unit table is shaped.
    OrderedMap<int, OrderedMap<std::string, std::vector<UnitInfo>>> units;
    JsonRead::Get(json::parse(R"({"5": {"Zone_A": [{"Id": 1, "Type": 1}], "Zone_B": []}})"), units);
    ASSERT_EQ(1u, units.count(5));
    // at(0) throws on an empty list, so a lost entry fails the test instead of reading out of
    // bounds.
    EXPECT_EQ(UnitType::Door, units[5]["Zone_A"].at(0).Type);
    EXPECT_TRUE(units[5]["Zone_B"].empty());
    try {
        JsonRead::Get(json::parse(R"({"5": {"Zone_A": [{"Type": "door"}]}})"), units);
        FAIL() << "no error";
    } catch (const JsonFieldError& e) {
        EXPECT_EQ("5.Zone_A[0].Type", e.Field());
    }
}

// Rows written out and read back give the same rows (the snapshot and deep copies rely on it).
template <class T>
void ExpectRoundTrip(const json& row) {
    // Two checks are needed. The first finds values of the row that were lost or altered; the
    // second compares whole records, so defaults that the row does not mention must also survive
    // another read.
    const json once = ReadAndWrite<T>(row);
    ExpectSubset(row, once);
    EXPECT_EQ(once, ReadAndWrite<T>(once));
}

// The fractions in these rows, such as 0.25, 0.5 and 1.5, are exact in a float, so they compare
// equal after the trip. A new row with 0.1 in a float member would fail the subset check. Empty
// lists, nested records and integer-keyed maps are included on purpose to cover each shape.
TEST(RecordBinding, WrittenRowsReadBackUnchanged) {
    ExpectRoundTrip<WeaponInfo>(
        json::parse(R"({"ID": 1003, "Name": "Pistol", "Type": 6, "Attack": 100, "Grade": 2,
        "MagazineSizeFactor": 1.5, "SlotInfos": [{"Type": 1, "Locked": true, "DefaultWidgetId": 12}],
        "Features": [1, 16], "BuffIds": [], "WeaponStarBuffsDic": {"2": [5]}, "NoShowInLib": true})"));
    ExpectRoundTrip<ActorInfo>(json::parse(R"({"Id": 7, "SpawnPointGroup": "13", "UsePointAngle": false,
        "DeadEffects": [{"Delay": 0.5, "EP": "Head", "Path": "p", "Life": 2}],
        "AIConfig": {"BTNames": ["a"], "FSMNames": ["b"]}})"));
    ExpectRoundTrip<BattleRandomEventInfo>(json::parse(R"({"Id": 3, "EventType": 1, "MaxShowTime": 2,
        "TriggerCondition": {"CompleteType": 21, "CompareType": 1, "CompareCount": 10, "CompareParams": [1]},
        "ChooseOneItemIdProbs": {"1001": 0.25}, "RandomCostInfos": [{"Type": 3, "Percent": 0.5}]})"));
    ExpectRoundTrip<QuestsStaticData>(
        json::parse(R"({"Id": 12, "AcceptType": 2, "CompleteType": 13, "CompleteParams": [1, 2],
        "Rewards": [{"Type": 0, "Id": 0, "Count": 30}], "Desc": "Kill {0}"})"));
    ExpectRoundTrip<BigMapInfo>(
        json::parse(R"({"Id": 2, "CNShowName": "map", "UnitInfos": [{"Id": 1, "Type": 1, "AnchorId": 4}],
        "BossGroupIds": [3], "CullDistance": 80})"));
}

// The name doubles as the lookup key, and a key without a translation is returned as it stands, so
// the map still has a name to show.
TEST(RecordBinding, MapNameWithoutTranslationIsItsSourceText) {
    BigMapInfo map;
    map.CNShowName = "no-such-text-key";
    EXPECT_EQ("no-such-text-key", map.RealShowName());
}

}  // namespace
}  // namespace game
