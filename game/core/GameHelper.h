#pragma once

#include <exception>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/scene/Routine.h"
#include "game/core/DataLoadException.h"
#include "game/core/JsonRead.h"
#include "game/core/OrderedMap.h"

namespace engine {
class BoxCollider;
class ConfigurableJoint;
class Node;
class RigidBody;
class Template;
}  // namespace engine
namespace sdk {
class Analytics;
}

namespace game {

enum class RewardType : int;
enum class EquipPartType : int;
enum class WeaponFeatureType : int;
enum class WeaponPowerType : int;
class Actor;
class RewardInfo;
class WeaponInfo;
class BattleDropInfo;
class EquipLevelUpItem;
class QualityInfo;
class RoleEquipInfo;
struct Hit;
struct AdError;
struct AdPlacement;

/// Static helpers shared by every subsystem: the reading of the JSON data tables shipped under assets/
/// and the number conversions the game's formulas share.
class GameHelper {
public:
    /// `value` truncated toward zero, saturated at the int range; NaN gives 0.
    static int TruncToInt(float value);
    /// The smallest integer not below `value`, saturated at the int range; NaN gives 0.
    static int CeilToInt(float value);
    /// The largest integer not above `value`, saturated at the int range; NaN gives 0.
    static int FloorToInt(float value);
    /// a + b, saturated at the int range (the data tables hold values no formula expects).
    static int SaturatingAdd(int a, int b);
    /// a × b, saturated at the int range.
    static int SaturatingMul(int a, int b);
    /// `base` ^ `exponent` in single precision the way the formulas take it: computed in double, rounded
    /// once to float.
    static float PowF(float base, float exponent);

    /// The JSON tree of the text resource at `path` (resource path without extension, e.g. "Datas/texts"),
    /// every object keeping its members in file order. Throws DataLoadException when the resource is
    /// missing or its text is not JSON (with the byte position).
    static nlohmann::ordered_json ReadDataJson(const std::string& path);

    /// The text resource at `path` deserialised into T by property name; DataLoadException on failure.
    template <typename T>
    static T ReadDataServiceRequest(const std::string& path) {
        return ConvertData<T>(path, ReadDataJson(path));
    }

    /// `json` (read from the table at `path`) converted to T with the record reading rules of
    /// game/core/JsonRead.h; a value that does not fit T raises DataLoadException naming the table and the
    /// path of the offending field.
    template <typename T>
    static T ConvertData(const std::string& path, const nlohmann::ordered_json& json) {
        T value{};
        try {
            JsonRead::Get(json, value);
        } catch (const JsonFieldError& e) {
            std::string where = e.Field().empty() ? std::string() : " at '" + e.Field() + "'";
            throw DataLoadException(path, "unexpected value" + where + ": " + e.Reason());
        } catch (const std::exception& e) {
            throw DataLoadException(path, std::string("unexpected value: ") + e.what());
        }
        return value;
    }

    // ---- User files -------------------------------------------------------------------------

    /// The folder of the user files, ending in "/" (the application's data folder).
    static std::string DataPath();
    /// The user file's text, Base64 decoded when it is Base64 of UTF-8 text, else as it was read; none
    /// when it does not exist or the name is refused. Names are plain file names: a path, "." or ".." is
    /// refused with an error line, so no file outside the data folder is ever read or written.
    static std::optional<std::string> ReadUserText(const std::string& name);
    /// Writes the text Base64 encoded; false when the name is refused or the write fails.
    static bool WriteUserText(const std::string& name, const std::string& text);
    /// The user file deserialised into T; none when there is no such file. Malformed JSON or a value that
    /// does not fit T raises DataLoadException.
    template <typename T>
    static std::optional<T> ReadUserDataServiceRequest(const std::string& name) {
        auto text = ReadUserText(name);
        if (!text) return std::nullopt;
        auto json = nlohmann::ordered_json::parse(*text, nullptr, false);
        if (json.is_discarded()) throw DataLoadException(name, "the user file is not JSON");
        return ConvertData<T>(name, json);
    }
    /// Writes the data as JSON to the user file (Base64 encoded).
    template <typename T>
    static bool WriteUserDataServiceRequest(const std::string& name, const T& data) {
        return WriteUserText(name, JsonRead::Put(data).dump());
    }
    /// Standard Base64 with padding, no line breaks.
    static std::string Base64Encode(std::string_view bytes);
    /// The bytes of standard Base64 text; none when the text is not Base64.
    static std::optional<std::string> Base64Decode(std::string_view text);

    // ---- Network ----------------------------------------------------------------------------

    /// A routine that posts the fields as an HTML form to the url and calls success with the reply body,
    /// or failed with the error text. Start it on a component (StartRoutine). Only the field names and the
    /// body's size are logged: values and replies may carry player data. Abandoned, it cancels the request.
    static engine::Routine WebPost(std::string url, std::map<std::string, std::string> fields,
                                   std::function<void(const std::string&)> success,
                                   std::function<void(const std::string&)> failed);

    // ---- Vectors and angles -----------------------------------------------------------------

    /// True when any component is NaN or infinite.
    static bool IsInvaildVector(const glm::vec3& vec);
    /// True when the value is NaN or infinite.
    static bool IsInvaildValue(float val);
    /// The vector shortened to maxMag when it is longer.
    static glm::vec3 ClampByMagnitude(const glm::vec3& vec, float maxMag);
    /// Each component above 180 loses 360 and below -180 gains 360, once.
    static glm::vec3 NormalizeAngle(const glm::vec3& eulerAngle);
    /// The field of view for the current screen: 2 atan(tan(fov / 2) × 0.5625 / (width / height)), degrees.
    static float AdaptiveFov(float fov);

    // ---- Time -------------------------------------------------------------------------------

    /// The engine's scaled time since start, in seconds (frozen while the time scale is 0).
    static float GameTime();
    /// The engine's frame time clamped to [MinDeltaTime, MaxDeltaTime]: the battle frame time the
    /// character motor and battle props step with, so a long hitch or a near-empty frame does not
    /// throw their physics off.
    static float deltaTime();
    /// Fixes the clamp from the target frame rate: a quarter and three frame periods. Only the first call
    /// (or the first use of deltaTime, which takes 60 frames a second) counts, so a later change of the
    /// tuning constant leaves the clamp as it was. The data layer calls it with its frame-rate constant
    /// when the tables are read.
    static void FixDeltaTimeClamp(int targetFrameRate);
    /// Forgets the fixed clamp, so the next call or use fixes it again (tests).
    static void ResetDeltaTimeClampForTests();
    /// The lower bound of the clamp, a quarter of a frame period (fixing it at 60 frames a second when
    /// it is not fixed yet).
    static float MinDeltaTime();
    /// The upper bound of the clamp: three frame periods.
    static float MaxDeltaTime();

    // ---- Scene objects ----------------------------------------------------------------------

    /// Depth first in pre-order: the node itself when its name matches, else each child in order;
    /// inactive children included; null when none.
    static engine::Node* GetTransformByName(engine::Node* parent, std::string_view name);
    /// The tile index written in a name "prefix:index" on the node or its nearest such ancestor (the
    /// first name up the chain that holds ":"): the index as a 16-bit integer; 2147483647 when the name
    /// does not split in exactly two or the index is not such a number.
    static int GetTileIdxFromObject(const engine::Node* obj);
    /// Sets the node's layer and, when includeChildren, that of every descendant, inactive ones included.
    static void SetLayer(engine::Node* parent, int layer, bool includeChildren);
    /// The first node with that name among the node and its active descendants (the node first, then
    /// depth first); null when none.
    static engine::Node* FindInChildren(engine::Node* node, std::string_view name);
    /// The child by name or relative path on the parent; failing that, each child in order, recursively.
    static engine::Node* FindChildByRecursion(engine::Node* aParent, std::string_view aName);
    /// Where the player stands; the battle world points this at its current player when it is built
    /// (until then, and with no player, the origin).
    static inline std::function<glm::vec3()> PlayerPosition;
    /// A random navigable point near the player: p + (±a, 0, ±b) with a and b drawn from [minDis, maxDis]
    /// (draws a, sign, b, sign in that order), moved to the nearest navigation mesh point within 50;
    /// the player's position when the mesh has none there.
    static glm::vec3 GetPlayerNearPos(float minDis, float maxDis);
    /// True when the node is on the ground or the environment layer.
    static bool IsSceneLayer(const engine::Node* obj);

    // ---- Joint set-up (rag-doll preparation) ------------------------------------------------

    /// Ray directions of the anchor search, by the joint's node name, "_" and its connected body's
    /// node name: the way from one bone to the other where the plain up/down search would miss.
    static const std::map<std::string, glm::vec3, std::less<>>& nodeRayNormals();
    /// A rigid joint: the computed connected anchor, world-space axes and preprocessing off, slerp
    /// drive, axes along the node's right and up, the anchor placed by UpdateAnchor, every angular
    /// motion locked, projection of position and rotation.
    static void ToDefault(engine::ConfigurableJoint* joint);
    /// As ToDefault, but swinging ±45 degrees about the primary axis.
    static void ToDynamic(engine::ConfigurableJoint* joint);
    /// Places both ends of the joint at one world point: with a connected body, on its box where the
    /// bones meet (GenerateJointParentAnchor; the connected body's position when either box is
    /// missing), linear motions locked; without one, half the node's collider height above the node,
    /// linear motions free.
    static void UpdateAnchor(engine::ConfigurableJoint* joint);
    /// Where the connected bone's box (parentCollider) meets the joint's box (collider): a ray along the
    /// nodeRayNormals direction from the joint's box to the parent's (up to 100), or the reversed key's
    /// from the parent's box to the joint's (up to 10), else straight up then straight down (up to 10);
    /// the point of parentCollider nearest the joint's box when no ray hits.
    static glm::vec3 GenerateJointParentAnchor(engine::ConfigurableJoint* joint,
                                               engine::BoxCollider* parentCollider,
                                               engine::BoxCollider* collider);
    /// The same search with every ray from the connected body's position, collider the first target
    /// and both table rays up to 100; each key missing from the table is logged.
    static glm::vec3 GenerateJointAnchor(engine::ConfigurableJoint* joint,
                                         engine::BoxCollider* parentCollider, engine::BoxCollider* collider);

    // ---- Collections ------------------------------------------------------------------------

    /// A new list of data[index] .. data[index + length - 1].
    template <typename T>
    static std::vector<T> ToList(const std::vector<T>& data, int index, int length) {
        return std::vector<T>(data.begin() + index, data.begin() + index + length);
    }
    /// Appends every value of the map, in its order, that passes the filter (all when it is empty).
    template <typename Map, typename T>
    static void ToList(const Map& dict, std::vector<T>& list,
                       const std::function<bool(const T&)>& filter = {}) {
        for (const auto& [key, value] : dict)
            if (!filter || filter(value)) list.push_back(value);
    }
    /// dict[item.id] = item for each item in order; a later item with the same id replaces the earlier.
    template <typename T, typename Map>
    static void ToDict(const std::vector<T>& list, Map& dict) {
        for (const T& item : list) dict[item.id] = item;
    }
    /// The first element, or T's default when the list is empty.
    template <typename T>
    static T First(const std::vector<T>& list) {
        return list.empty() ? T{} : list.front();
    }
    /// The last element, or T's default when the list is empty.
    template <typename T>
    static T Last(const std::vector<T>& list) {
        return list.empty() ? T{} : list.back();
    }
    /// True when some element equals item.
    template <typename T>
    static bool Contains(const std::vector<T>& array, const T& item) {
        for (const T& element : array)
            if (element == item) return true;
        return false;
    }

    // ---- Analytics --------------------------------------------------------------------------

    /// One key or value of an event's parameter list: text, integer or null.
    using LogValue = std::variant<std::monostate, std::string, int>;

    /// The first channel: the pairs (key, value, key, value ...) are written as texts into `parameters`
    /// and `infos`, and go nowhere else. Without pairs the scratch maps stay as they were.
    static void LogEvent(const std::string& eventName, const std::vector<LogValue>& kvs = {});
    /// The sending channel: the event with the custom header and the pairs goes to the analytics SDK (a
    /// text map, the pairs' own values winning over header texts of the same key) and to the platform
    /// bridge (the JSON of `infos`: the header as numbers, then the pairs in order, null values as null).
    static void TTLogEvent(const std::string& eventName, const std::vector<LogValue>& kvs = {});
    /// Stores the custom header the sending channel carries and passes (level, scene_id, scene_lev) on to
    /// the platform bridge.
    static void TTSetCustomHeader(int level, int scene_id, int scene_lev, int score, int max_scene_lev,
                                  int max_score_id);
    /// The analytics SDK of the running application's data folder (started by the launcher).
    static sdk::Analytics& AnalyticsSdk();
    /// The text a value is sent as: the text itself, an integer in decimal, null as "".
    static std::string LogValueText(const LogValue& value);

    /// The custom header (0 until the first TTSetCustomHeader).
    static inline int _level = 0;
    static inline int _scene_id = 0;
    static inline int _scene_lev = 0;
    static inline int _max_scene_lev = 0;
    static inline int _score = 0;
    static inline int _max_score_id = 0;
    /// Scratch maps of the last event (cleared and refilled by each call, main thread only): what went to
    /// the bridge, what went to the analytics SDK, and a copy of the latter.
    static inline OrderedMap<std::string, LogValue> infos;
    static inline std::map<std::string, std::string> parameters;
    static inline std::map<std::string, std::string> objects;

    // ---- Display names of data kinds -------------------------------------------------------

    /// The display name of a reward type: its `Texts::RewardTypeNames` entry, else the type's own name (the
    /// number for a value outside the type). Defined beside the data tables, which own the reward kinds.
    static std::string GetRewardName(RewardType rewardType);
    /// The display name of an equipment part: its `Texts::EquipPartTypeNames` entry, else the part's own
    /// name (the number for a value outside the type). Defined beside the data tables, which own the parts.
    static std::string GetEquipPartName(EquipPartType partType);

    // ---- Hits and blasts (defined with the combat code, game/combat/GameHelperCombat.cpp) -------

    /// True when the feature's bits and the hit's `WeaponFeatureMask` share a bit.
    static bool IsFeature(const Hit& hit, WeaponFeatureType feature);
    /// True when the feature's bits and the weapon record's `FeatureMask` share a bit.
    static bool IsFeature(const WeaponInfo& weaponInfo, WeaponFeatureType feature);
    /// The weight class of a weapon record's kind: Light for pistols and submachine guns, Middle for rifles
    /// and shotguns, Heavy for sniper rifles and rocket and grenade launchers, None for the others.
    static WeaponPowerType GetWeaponPowerType(const WeaponInfo& weaponInfo);
    /// A blast at position: the camera shakes, and every collider on the character layers within the
    /// radius (the weapon's `ExplodeRadius` when it has an explosion model, shown for `HitExplodeLife`
    /// seconds) is pushed with power x its actor's `ForceScale`, and each damageable one is sent "OnHit"
    /// with a blast hit built from the template (its damage, addition factor, attacker, reaction delay,
    /// effects and ignore marks; the owner's passed-on buffs and the weapon's). Colliders of the owner's
    /// group, its own actors' and their body parts', get neither. The damage does not fall off with
    /// distance; a character gets one hit per damageable collider in range. The blast walks its own copy
    /// of the query's results, so a blast set off by one of its hits changes nothing of it. Without an
    /// owner no group is spared and no owner buffs pass on; without a weapon record there is no model,
    /// power None, no features and no weapon buffs.
    static void DoExplosion(glm::vec3 position, float radius, float power, const WeaponInfo* weaponInfo,
                            Actor* owner, const Hit& hitTemplate);
    /// True when the object is on the character layer or tagged "GasTank" or "ExplosiveBarrel".
    static bool IsDamageable(const engine::Node* object);
    /// One ray impact: without a rigid body only the weapon's scene effect shows at the point (no push, no
    /// hit); otherwise the body is pushed with force x its actor's `ForceScale`, a character shows the
    /// weapon's actor effect and the scene effect, and a damageable body's hit transform is sent "OnHit"
    /// with the template's damage, type and marks, the force's magnitude as power, radius 0.1 and the
    /// owner's passed-on buffs and the weapon's. owner and weaponInfo may be none.
    static void DoShootHit(engine::Node* hitTransform, engine::RigidBody* body, glm::vec3 point,
                           glm::vec3 normal, const WeaponInfo* weaponInfo, glm::vec3 force, Actor* owner,
                           const Hit& hitTemplate);
    /// One ray against what shots hit and the scenery (triggers ignored) followed by `DoShootHit` with the
    /// force along the direction.
    static void DoLineShoot(const WeaponInfo* weaponInfo, glm::vec3 position, glm::vec3 direction,
                            float distance, float force, Actor* owner, const Hit& hitTemplate);
    /// Clears a spot where something is about to spawn: every AI character within the radius (not the
    /// player, not of the spawn groups "23" and "5", with an AI movement) steps away from the position
    /// along rotation x forward at speed 1.
    static void FreeActorSpawnRadius(glm::vec3 position, glm::quat rotation, float radius);

    // ---- Drop rolls and result drop lists (defined with the battle world, game/world/GameHelperDrops.cpp)

    /// The chance of a battle drop on a wave (0-based): BaseRate x SceneGrow ^ (m - 1) x WaveGrow ^
    /// floor(wave / GrowWidth), m being the selected map index (1 for 0). A GrowWidth that is not above 0
    /// gives no wave steps.
    static float BattleDropChance(const BattleDropInfo& info, int wave);
    /// True when a uniform draw in [0, 1] is at most `BattleDropChance`.
    static bool HaveBattleDrop(const BattleDropInfo& info, int wave);
    /// A random piece of equipment: the id uniform over the equipment table, then the quality drawn by the
    /// weights (index = quality); none when the chosen id lacks that quality or a table is empty. Allocates
    /// nothing.
    static std::shared_ptr<const RoleEquipInfo> GetDropEquip(const std::vector<float>& qualityWeights);
    /// A level-up material uniform over the material table; none when it is empty. Allocates nothing.
    static std::shared_ptr<const EquipLevelUpItem> GetDropItem();
    /// A chest's material (as `GetDropItem`) with a count from `StaticDatas::ChestMinDropItemCount` to
    /// `ChestMaxDropItemCount`, both included.
    static std::shared_ptr<const EquipLevelUpItem> GetChestDropItem(int& count);
    /// A chest's equipment: `GetDropEquip` with the weights BaseRate x GrowRate ^ min(ChestMaxDropAdCount,
    /// adCount) (a missing quality record weighs 0); a piece of quality `ChestResetQuality` or better sets
    /// adCount to 0, which the caller otherwise counts up.
    static std::shared_ptr<const RoleEquipInfo> GetChestDropEquip(
        const std::vector<std::shared_ptr<QualityInfo>>& qualities, int& adCount);
    /// Fills a result panel's material list under parent from the battle's caches: a diamond entry first
    /// when diamonds were gathered, then one entry per material id with its count, at its first position
    /// in the cache (after the diamond entry). Grants each cached material the profile does not hold yet
    /// (`GameMenu::LevelCacheItems`), one unit at a time; diamonds were granted when picked up. Without a
    /// template or parent no entry is made, the grants still happen.
    static void UpdateDropItems(const std::shared_ptr<const engine::Template>& itemTemplate,
                                engine::Node* parent);
    /// Fills a result panel's equipment list under parent: one entry per cached piece at scale 0.75, and
    /// grants each piece the profile does not hold yet as new equipment of level 1 (`GameMenu::
    /// LevelCacheEquips`). Without a template or parent no entry is made, the grants still happen.
    static void UpdateDropEquips(const std::shared_ptr<const engine::Template>& itemTemplate,
                                 engine::Node* parent);
    /// Hides the description popup ("GroupDesc") of every entry of the list.
    static void ClearDropEquipDesc(engine::Node* parent);

    // ---- Battle rewards (defined with the battle world, game/world/GameHelperRewards.cpp) ---------

    /// Applies an in-battle reward to the running battle (`GameWorld::Instance`, its current player).
    /// The three flags are cleared on entry and set when the reward waits for a panel: the weapon's slot
    /// is taken by another weapon (or the weapon cannot merge, or is at the maximum level) and the
    /// choose-slot panel was asked for; a gambler pick opened its panel; the held weapon can level up and
    /// its panel was asked for. True when the reward took effect at once; false when it waits for a
    /// panel, its weapon is not in the weapon table, or it is not a Weapon, Ammo or Buff reward.
    /// In playback (the snapshot's replay of the rewards taken before) the one-off parts are skipped and
    /// the lasting modifier and buff parts applied again: every Buff reward gives true, Weapon and Ammo
    /// rewards false, and no effect shows. Outside playback the reward's `EffectPath` shows at the
    /// player's effect point unless the reward returned early for a panel; an effect without a template
    /// or that the pool cannot give is skipped with a warning and the result stands.
    /// Panels are asked for with "EventOnOpenChooseSlotPanel" (int weapon id, bool
    /// `StaticDatas::IsOpenGambler`) and "EventOnShowWeaponLevelUpPanel" (the weapon record as
    /// `std::shared_ptr<WeaponInfo>`, bool `StaticDatas::IsOpenGambler`), the gambler panel with
    /// "EventShowGamblerRewardPanel" (int count).
    static bool DoBuffRweward(const RewardInfo& rewardInfo, bool& isWaitingForChooseSlot, bool& isGambler,
                              bool& isWaitingForWeaponLevelUp, bool isPlayback);

    // ---- Ads --------------------------------------------------------------------------------

    /// The one rewarded-video flow: pauses the game, shows a video and turns the platform's answers into
    /// the caller's callbacks, on the main thread: `end` when the video ends and again at its close, then
    /// `reward(null)` once when the platform granted it (also when the grant comes after the close);
    /// `fail` when no video is available or the show failed. Offline, none runs (the check-network
    /// message shows).
    static void PlayRewardVideo(std::function<void(const AdPlacement*)> reward, std::function<void()> end,
                                std::function<void(const AdError&)> fail, const std::string& tag, int mapId);
    /// Shows an interstitial when interstitials are on, one is due (the platform's interval of game time
    /// since the last) and one is ready; `listener` runs when it is over, or at once when none is shown.
    static void PlayInterstitialAd(std::function<void()> listener, const std::string& tag, int level);
    /// The tag's kind of offer, or the tag itself when it is not a placement.
    static std::string GetPositionType(const std::string& tag);
    /// The tag's scene number, or none when it is not a placement.
    static std::optional<std::string> GetPositionScene(const std::string& tag);
    /// What the tag's position is called, or none when it is not a placement.
    static std::optional<std::string> GetPosition(const std::string& tag);
    /// Game time of the last interstitial shown.
    static inline float lastInterstitialTime = 0.0f;

    // ---- Rules ------------------------------------------------------------------------------

    /// The comparison of value with target named by a comparison type (Equal 0, EGreater 1, ELesser 2,
    /// Greater 3, Lesser 4, NotEqual 5); any other type compares false. Texts only compare for Equal.
    template <typename Compare, typename V>
    static bool DoCompareByType(Compare type, V value, V target) {
        if constexpr (std::is_convertible_v<V, std::string_view> && !std::is_arithmetic_v<V>) {
            return static_cast<int>(type) == 0 && std::string_view(value) == std::string_view(target);
        } else {
            switch (static_cast<int>(type)) {
                case 0:
                    return value == target;
                case 1:
                    return value >= target;
                case 2:
                    return value <= target;
                case 3:
                    return value > target;
                case 4:
                    return value < target;
                case 5:
                    return value != target;
                default:
                    return false;
            }
        }
    }
};

}  // namespace game
