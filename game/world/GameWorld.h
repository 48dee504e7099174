#pragma once

#include <deque>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Routine.h"
#include "game/actors/ComponentHandle.h"
#include "game/core/OrderedMap.h"
#include "game/data/DataEnums.h"
#include "game/data/IBattleWorld.h"
#include "game/world/OverrideProbInfo.h"
#include "game/world/StatisticsBattleRewardSelectedInfo.h"
#include "game/world/SummonInfo.h"

namespace engine {
class Camera;
class Canvas;
class CanvasGroup;
class Material;
class Renderer;
class Template;
}  // namespace engine

namespace game {

class Actor;
class BattleRandomEventManager;
class BigMapInfo;
class BossShowHandler;
class BossShowHideGameObjects;
class CharacterMotor;
class Cover;
class EnemySpawner;
class PropBase;
class RewardInfo;
class SuperFireHandler;
class SuperFireInfo;
class ThirdPersonCamera;
class UnitInfo;
class ZoneTemplateInfo;

/// The zones of one area, in order.
using ZoneList = std::vector<std::shared_ptr<ZoneTemplateInfo>>;

/// The battle world controller, a component of the boot scene that lives for the whole run and holds all
/// state of the running battle: the map, the zone chain and the point tables of the zone being fought, the
/// actor registries, the per-battle counters and flags, the four stat-modifier records and the reward and
/// intervention tables. The menu drives a battle through `NewPlay` (before the battle scene loads),
/// `Play` (once it is active, then `LoadObstacles`), `ContinueGame` (each relive bought) and `OnExitBattle`.
/// The world raises events and subscribes to none. While it is suspended (a pause flag of the loader) its
/// frame, physics-step and late-frame work does nothing.
///
/// It is the running battle as the profile sees it (`IBattleWorld::Current`) and installs the profile's
/// `UserData::BattleWeaponTrialLevel` and the helpers' `GameHelper::PlayerPosition` while it lives.
///
/// Known limits: a map's anchor data must be consistent with the tables (`WorldDataCheck` checks the
/// shipped ones); a chain that cannot be built, or a player that cannot be made, stops `Play` with an
/// error line and spawns nothing.
///
/// Template fields: "HitEnemyNumberPrefab" (resource path of the floating damage number's template). The
/// super-fire driver is the `SuperFireHandler` beside the world on its node.
class GameWorld : public engine::ComponentOf<GameWorld>, public IBattleWorld, public BattleProgress {
public:
    static inline GameWorld* Instance = nullptr;

    GameWorld();
    ~GameWorld() override;

    // ================================================================================================
    // The controller (battle set-up and teardown)
    // ================================================================================================

    /// True while a battle runs: the world exists and the menu's state is Playing, LevelUp or Lost.
    static bool IsRunning();
    /// The stat-modifier records of the battle world in use (`IBattleWorld::Current`); without one, a
    /// set of default records.
    static const BattleInfluences& CurrentInfluences();

    /// The reset before a battle scene loads: the modifier records, experience, counters, drop quotas and
    /// equipment quality odds, the analytics header.
    void NewPlay();
    /// The battle set-up on the active battle scene (isRestore: resumed from the snapshot).
    void Play(std::shared_ptr<const BigMapInfo> bigMapInfo, bool isRestore);
    /// Places the obstacle units (doors, triggers, walls) at their anchors.
    void LoadObstacles(const std::vector<UnitInfo>& unitInfos);
    /// A relive bought by the player.
    void ContinueGame();
    /// A relive buff of the player: at the end of this frame the lose panel closes, the HUD returns, the
    /// state goes back to Playing and the player lives again with that health.
    void OnBuffRelive(float health);
    /// The teardown when the battle is left: every battle object goes back and is released.
    void OnExitBattle();
    /// True when the current wave is the map's last, or no map is set.
    bool IsBossWave() const override;
    /// Called when the player is placed for the next wave (and once by `Play` with isStart true): saves
    /// the snapshot, arms the preset trigger and counts the waves toward an interstitial.
    void OnNextWaveSpawn(bool isStart);
    /// Waits delay seconds of game time, then raises "EventOnPlayerLevelUp" with isLevelUp.
    engine::Routine TriggerPlayerLevelUpDelay(float delay, bool isLevelUp);
    /// A random event after a cleared wave: never on the tutorial map.
    bool TriggerRandomEvent();
    /// The weapon-trial offer after a cleared wave: at most once a battle, from the fifth wave on.
    void TriggerWeaponTrial();
    /// The enemies of the current wave have found the player.
    bool HasFoundPlayer() const { return _hasFoundPlayer; }
    /// Stores the flag. A change with a player fires the player's found buffs: turning true,
    /// `OnEnterFoundTarget` one second of game time later if the player is still there (and the tutorial
    /// hears it on wave 7); turning false, `OnExitFoundTarget` at once.
    void SetHasFoundPlayer(bool value);

    // --- world objects and cached resources ---------------------------------------------------------
    /// Materials of the actors' transparent, camouflage, frozen and hologram looks, loaded when the world
    /// is made.
    std::shared_ptr<engine::Material> TransparentMaterial, PlayerOpticalCamouflageMaterial, FrozenMaterial,
        HologramMaterial;
    /// The battle's camera rig ("ScenePrefabs/SceneCamera", made by `Play` when missing).
    engine::Handle<engine::Node> CameraBase;
    /// The battle camera: the first camera among `CameraBase` and its descendants, looked up once and
    /// kept; null without a rig or while it has no camera.
    engine::Camera* MainCamera();
    /// The rig's third-person camera.
    ComponentHandle<ThirdPersonCamera> CurrentCamera;
    /// The camera of a running super-fire cut-scene; none otherwise.
    engine::Handle<engine::Camera> SuperFireCamera;
    /// The map boundary ("ScenePrefabs/Boundary", at the origin).
    engine::Handle<engine::Node> Boundary;
    /// The crosshair ("ScenePrefabs/CrossHair"): its root, canvas, the group's canvas group and the holder
    /// of the current crosshair's instance.
    engine::Handle<engine::Node> CrossHairRoot;
    ComponentHandle<engine::Canvas> CrossHairCanvas;
    ComponentHandle<engine::CanvasGroup> CrossHairGroup;
    engine::Handle<engine::Node> CrossHairInst;
    /// The map's anchor object (`BigMapInfo::SceneAnchorPath`), carrying the `ScenePointHandler`.
    engine::Handle<engine::Node> AnchorInfo;
    /// The wave spawner of the battle and its object.
    engine::Handle<engine::Node> enemySpawnerGameObject;
    ComponentHandle<game::EnemySpawner> enemySpawner;
    /// The super-fire driver, set in the boot scene.
    ComponentHandle<game::SuperFireHandler> SuperFireHandler;
    /// The template of the floating damage number, set in the boot scene.
    std::shared_ptr<const engine::Template> HitEnemyNumberPrefab;
    /// The map's super-fire scene object (none when the map has none).
    engine::Handle<engine::Node> SceneSuperFire;
    /// The map's scenery-change object.
    engine::Handle<engine::Node> SceneChangeGO;
    /// The boss-show components of the battle scene.
    ComponentHandle<game::BossShowHideGameObjects> BossShowHideGameObjects;
    ComponentHandle<game::BossShowHandler> BossShowHandler;

    // --- battle identity, player and flags -----------------------------------------------------------
    /// The map of the running (or last) battle.
    std::shared_ptr<const game::BigMapInfo> BigMapInfo;
    /// True from the end of `Play` to the start of `OnExitBattle`.
    bool playStarted = false;
    /// True while any pause flag is set: the world's updates do nothing.
    bool IsSuspended = false;
    /// The player's actor; kept after the battle, null once its object is gone.
    ComponentHandle<Actor> CurrentPlayer;
    /// Where the player enters the current zone, and its position.
    engine::Handle<engine::Node> PlayerSpawnAnchor;
    glm::vec3 PlayerDeadPos{0.0f};
    /// The cover or point the player must reach to open the next wave, and whether it was reached.
    ComponentHandle<game::Cover> NextAreaTargetCover;
    glm::vec3 NextAreaTargetPos{0.0f};
    bool NextAreaTargetUsed = false;
    /// Hides the cover markers.
    bool DisableCoverTip = false;
    /// The next wave waits for a trigger.
    bool IsWaitingEnemySpawn = true;
    /// A supply-drone visit, a boss chest is under way.
    bool IsSupporting = false;
    bool IsBossChesting = false;
    /// The current zone's waves are done, and when (game time).
    bool IsZoneCompleted = false;
    float ZoneCompleteTime = -1000.0f;
    /// The battle is in the replacement area of a small-boss wave.
    bool IsInReplacedSmallBossArea = false;
    /// A scene change between zones is under way, and the waves that change the scenery.
    bool IsSceneChanging = false;
    std::vector<int> SceneChangeWaves;
    /// A boss introduction is playing.
    bool IsBossShowing = false;
    /// 1-based small-boss waves (filled by the wave spawner).
    std::vector<int> SmallBossWaves;
    /// Wave bookkeeping of the wave spawner.
    int SubLevelKillEnemyCount = 0;
    float WaveStandardDuration = 0.0f;
    float WaveStartTime = 0.0f;
    float WaveClearTime = 0.0f;
    float WaveClearDuration = 0.0f;
    /// The level at which trial weapons are lent.
    int BattleWeaponTrialLevel = 0;
    /// The sight tutorial's weapon.
    bool HasScopeWeapon = false;
    int GuideScopeWeaponId = 0;
    std::shared_ptr<const RewardInfo> GuideScopeWeaponReward;
    /// The battle's random events (a new one per battle).
    std::shared_ptr<BattleRandomEventManager> BREManager;
    /// Kept by the class and used by nothing.
    std::vector<int> LastLevelIds, LastBossIds;
    float lastHurtEffect = 0.0f;
    /// The roll offset of the battle camera that the camera shaker drives and eases back to zero.
    glm::vec3 CurrentShakeAngles{0.0f};

    // --- super fire ----------------------------------------------------------------------------------
    std::shared_ptr<const game::SuperFireInfo> SuperFireInfo;
    /// The special attack was used in this battle.
    bool UsedSuperFire = false;
    /// The wave at which the special attack's energy was first full; negative until then.
    int FirstSuperFireEnergyFullSubLevel = -1;
    /// Game time at which the energy became full.
    float SuperFireEnergyFullTime = 0.0f;

    // --- progression, rewards and intervention ------------------------------------------------------
    /// The four stat-modifier records (`BuffProperty`, `TalentProperty`, `EquipProperty`,
    /// `WeaponWidgetProperty`) and the buff ids the talents attach to the player at spawn
    /// (`NeedAttachToPlayerBuffIds`).
    BattleInfluences influences;
    /// Level-up panel bookkeeping.
    int SkillPanelShowTimes = 0;
    bool SkillAppearWeapon = false;
    /// Reward statistics of the battle by reward (or weapon) id.
    OrderedMap<int, StatisticsBattleRewardSelectedInfo> LevelUpRewardStatisticsInfoDic;
    OrderedMap<int, StatisticsBattleRewardSelectedInfo> AreaClearRewardStatisticsInfoDic;
    OrderedMap<int, StatisticsBattleRewardSelectedInfo> AllGunRewardStatisticsInfoDic;
    /// Scripted offers and experience of this map (none when the tables give none).
    const OrderedMap<int, std::vector<int>>* AssignLevelUpRewardDic = nullptr;
    const OrderedMap<int, std::vector<int>>* AssignBattleShopRewardDic = nullptr;
    const OrderedMap<int, int>* AssignBattleWaveExpDic = nullptr;
    /// The rewards that may be offered in this battle.
    std::vector<std::shared_ptr<RewardInfo>> OpenRewards;
    /// The intervention rules' use counters and weight overrides.
    OrderedMap<int, int> InterveneTimesDic;
    OrderedMap<int, OverrideProbInfo> OverrideBattleShopRewardProbInfoDic;
    OrderedMap<int, float> OverrideBattleShopRewardProbDic;
    OrderedMap<int, OverrideProbInfo> OverrideEnemySpawnProbInfoDic;
    /// Battle counters read by the intervention rules and the shops.
    int ReliveTimes = 0;
    int BattleShopBuyTimes = 0;
    int BattleShopVideoBuyTimes = 0;
    /// Hits of explosive-weapon characters on the player.
    int HitByExplosiveEnemyTimes = 0;
    /// Gun hits of other characters that reached the player's damage in this play.
    int HitByEnemyGunTimes = 0;
    int FreeRefreshBattleShopTimes = 0;
    int RefreshBattleShopTimes = 0;
    int AreaClearShopItemTotalBuyTimes = 0;
    /// Remaining equipment and item drops of the battle and the equipment quality odds.
    int BattleEquipDropCount = 0;
    int BattleItemDropCount = 0;
    std::vector<float> BattleEquipQualityRates;

    /// Adds one to the weapon's shown (ShowTimes), chosen (SelectedTimes) or replaced (ReplaceTimes)
    /// count, making its record on first use; a video choice counts nothing here.
    void StatisticsAllGunReward(StatisticsParmType parmType, int weaponId);

    // ================================================================================================
    // Battle experience, reward levels and reward statistics (GameWorldExperience.cpp)
    // ================================================================================================

    /// Adds battle experience for a kill (true) or a wave clear (false) to `SurplusExp`, `SceneLevelExp`
    /// and the menu's `WaveCacheExp`. On a wave the map gives fixed experience (`AssignBattleWaveExpDic`)
    /// kills give none and the clear gives the fixed amount; on other waves the clear gives none. Raises
    /// nothing: the experience display picks the change up at the next "EventUpdateExp".
    void PlayerAddExp(int exp, bool isEnemyDeadExp);
    /// One battle level more (exp: the experience gathered toward it): heals the player by the talents'
    /// level-up recovery, keeps the map's best level, sets the analytics header, sends "gt_scene_levup",
    /// then raises "EventUpdateExp" (whose display may take a further level at once).
    void ExpLevelUp(int exp);
    /// When a level is still unrewarded: "EventShowGroupLevelUp", the menu's level animation and, 1.2 s of
    /// game time later, "EventOnPlayerLevelUp"(true). A level whose announcement is still waiting is not
    /// announced again.
    void CheckRewardLevel();
    /// The level-up reward panel rewarded one level: the next pending level is announced at once, then
    /// the battle snapshot is saved.
    void RewardedLevel();
    /// Adds one to the level-up reward's shown (ShowTimes) or chosen (SelectedTimes) count, making its
    /// record on first use.
    void StatisticsLevelUpReward(StatisticsParmType parmType, int id);
    /// Adds one to the area-clear shop reward's shown, bought (SelectedTimes) or bought-by-video
    /// (ADSelectedTimes) count, making its record on first use.
    void StatisticsAreaClearReward(StatisticsParmType parmType, int id);
    /// The report when the battle is left: "gt_get_skills", "gt_get_props" and "gt_get_weapons", one per
    /// record of the three statistics tables in their order; then the tables are emptied.
    void ReportRewardStatistics();
    /// The wait of the last level announcement, and the rewarded count it was made at.
    engine::RoutineHandle LevelUpAnnouncement;
    int AnnouncedRewardedExpLevel = -1;

    // ================================================================================================
    // Per-battle stat modifiers (GameWorldInfluences.cpp)
    // ================================================================================================

    /// A new talent record, then the training and study passes.
    void InitTalentInfluenceData();
    void InitTalentTrainInfluenceData();
    void InitTalentStudyInfluenceData();
    /// A new equipment record filled from the equipped items and their buffs.
    void InitEquipInfluenceData();
    /// A new, all-zero attachment record (the weapon id is not used).
    void InitWeaponWidgetInfluenceData(int weaponId);

    // ================================================================================================
    // Intervention rules (GameWorldIntervene.cpp)
    // ================================================================================================

    /// Runs the intervention rules armed by that moment (OnStartPlay at the end of `Play`, OnRelive from
    /// `ContinueGame`, WaveEnemySpawn when a wave starts drawing its kinds, ShowSkill before an offer
    /// panel draws): ShowSkill first empties the two offer tables, WaveEnemySpawn the enemy table; then,
    /// with a player, every rule of that moment in table order whose conditions all hold and whose
    /// `InterveneTimes` is not used up in this battle (`InterveneTimesDic`) applies its effects in order
    /// and counts one use. ShowSkill ends by turning each offer override into its final weight (0 or
    /// more) in `OverrideBattleShopRewardProbDic`; a reward id the reward table lacks gets none.
    /// Condition kinds beyond the known ones hold, unknown effect kinds do nothing. Only the new-weapon
    /// effect saves the profile. Allocates nothing once its tables have held their entries.
    void RefreshBattleShopRewardProb(AcceptType acceptType);
    /// The weight an offer panel draws the reward with: its final weight of the last level-up offer
    /// evaluation when it has one, else the reward's `Prob`.
    float OfferWeight(const RewardInfo& reward) const;

    // ================================================================================================
    // Zone chain, anchors and points (GameWorldZones.cpp)
    // ================================================================================================

    /// Builds the zone chain: from the snapshot's links when restoring, else a new chain of
    /// `SubLayerCount` zones. False (with an error line naming the map) when no chain can be built.
    bool GetTemplateInfos(const std::vector<ZoneLinkInfo>* preLinkNames);
    /// A random non-boss area key of `allTemplateInfosDic`; "" when there is none.
    std::string GetRandomKeyFromAllTemplateInfosDic();
    /// Loads one zone into the point tables.
    void InitPoints(const std::shared_ptr<ZoneTemplateInfo>& levelInfo, bool activeCovers, bool isBoss);
    /// After the last wave of a zone.
    void ZoneComplete(bool nextIsBoss, bool changeArea);
    void NextZone(bool elevatorTransport, bool nextIsBoss);
    engine::Routine InitNextZone(bool clearArea, bool isElevator, bool nextIsBoss);
    engine::Routine RestartZone();
    void DeactiveLastLevel(const std::shared_ptr<ZoneTemplateInfo>& levelInfo, bool atonce);
    void DeactiveLastLevelEvent();
    bool CheckReplaceSmallBossLevelInfo();
    void DoReplaceSmallBossLevelInfo();
    engine::Routine TransportForSmallBossArea(std::shared_ptr<ZoneTemplateInfo> levelInfo);
    void TransportBackFromSmallBossArea();
    /// The zone's anchor of that name, or the world's own node.
    engine::Node* GetAnchorById(const std::string& id);
    /// A spawn point of that head from its bag, never the same twice in a row; none without points.
    engine::Node* GetRandomEnemySpawnPoint(const std::string& spawnPointHead);
    /// The zone's spawn points by head ("21" to "24", "5"), the world's tables untouched.
    OrderedMap<std::string, std::vector<engine::Handle<engine::Node>>> GetEnemySpawnPointsDic(
        const ZoneTemplateInfo& levelInfo) const;
    /// A cover without users for the actor (the player's cover points, else the enemy covers).
    Cover* GetFreeCover(Actor* actor, bool isRandom);
    /// The cover of the player's cover point at index: none for an index out of range, a point that is
    /// gone or a point that belongs to no cover.
    Cover* GetPlayerCover(int coverIdx) const;
    /// Where a player cover point at point stands at the cover: a low cover's rear centre, a tall one's
    /// open corner (the nearer of two open ones, left on a tie); none when the point is too far to be
    /// that cover's.
    static std::optional<glm::vec3> CoverStandPoint(const Cover& cover, glm::vec3 point);

    // --- zone chain state ----------------------------------------------------------------------------
    std::vector<int> TransportPlayerZoneIndex;
    OrderedMap<std::string, std::vector<std::string>> AreaConnectionDicClone;
    OrderedMap<std::string, ZoneList> OriginTemplateInfosDic;
    OrderedMap<std::string, ZoneList> allTemplateInfosDic;
    OrderedMap<std::string, ZoneList> BossTemplateInfosDic;
    std::vector<ZoneList> zoneTemplateInfos;
    std::vector<std::string> zoneNames;
    ZoneList CurrentTemplateInfos;
    ZoneList CurrentBossTemplateInfos;
    std::shared_ptr<ZoneTemplateInfo> CurrentTemplateInfo;
    std::shared_ptr<ZoneTemplateInfo> LastTemplateInfo;
    std::string CurrentAreaName;
    /// A start area forced by the battle-area test component (the two strings joined form the key).
    bool AssignFirstArea = false;
    std::string AssignAreaA, AssignAreaF;
    /// Obstacles removed when the zone is done.
    std::vector<engine::Handle<engine::Node>> AreaObstacles;

    // --- point tables of the zone being fought -------------------------------------------------------
    OrderedMap<std::string, engine::Handle<engine::Node>> Anchors;
    /// The zone's player cover points, by cover index.
    std::vector<engine::Handle<engine::Node>> PlayerCovers;
    /// Cover point (by the instance id of its node) to the cover it belongs to, for the whole area.
    std::unordered_map<int, ComponentHandle<Cover>> PlayerCoversDict;
    /// The zone's camera viewer points; a viewer belongs to the player cover point of the same name.
    std::vector<engine::Handle<engine::Node>> PlayerViewers;
    std::vector<ComponentHandle<Cover>> EnemyCovers;
    OrderedMap<std::string, std::vector<engine::Handle<engine::Node>>> EnemySpawnPointsDic;
    OrderedMap<std::string, std::vector<int>> RandomEnemySpawnPointIndexsDic;
    std::vector<engine::Handle<engine::Node>> EnemyPatrolPoints;
    std::vector<engine::Handle<engine::Node>> EnemyTeleportPoints;
    std::vector<engine::Handle<engine::Node>> BossPatrolPoints;
    std::vector<std::vector<engine::Handle<engine::Node>>> BossPatrolGroupPoints;
    std::deque<engine::Handle<engine::Node>> EnemySummonPoints;
    OrderedMap<int, engine::Handle<engine::Node>> PresetPointDic;
    OrderedMap<int, engine::Handle<engine::Node>> PresetAndBarracksPointDic;
    OrderedMap<int, std::vector<engine::Handle<engine::Node>>> PatrolPoints;
    engine::Handle<engine::Node> BarracksPoint, BossChestPoint, SupportDroneSpawnPoint, SupportDroneStopPoint;

    // ================================================================================================
    // Actor spawning and registries (GameWorldSpawning.cpp)
    // ================================================================================================

    /// Spawns the player at `PlayerDeadPos`, binds the HUD bars, the weapon-changed callback, the armour,
    /// the default drones (not when restoring) and the talents' buffs. False (with an error line) when the
    /// player cannot be made.
    bool SpawnPlayer(bool isRestore);
    /// Brings an actor of the table into the battle: a friend for a master of the player's group
    /// (returned), else an enemy queued with the wave spawner (none returned). None, with a warning, for
    /// an id the table lacks or a pool at its cap.
    Actor* SpawnActor(Actor* master, int id, glm::vec3 position, glm::quat rotation, bool deadWithMaster);
    /// Queues a summon; the frame releases one at most every `EnemySpawnIntervalMin` seconds.
    void AppendSummonQueue(Actor* master, int id, glm::vec3 position, glm::quat rotation);
    /// Every death ends here: the registries, the forced targets, the master's summons.
    void OnActorDied(Actor* actor);
    /// The living enemy (friend) nearest to origin strictly within maxSqrtDist (the earlier one in the
    /// table on a tie), skipping the actor of origin itself with withoutOrigin; none when there is none.
    Actor* FindDistanceClosestEnemy(const engine::Node* origin, bool withoutOrigin, float maxSqrtDist) const;
    Actor* FindDistanceClosestFriend(const engine::Node* origin, bool withoutOrigin, float maxSqrtDist) const;
    /// The player's position, else origin's shifted by up to 5 on x and z.
    glm::vec3 GetTargetPosition(const engine::Node* origin) const;
    /// A pooled effect by resource path (spawned by its template name when the pool knows it already), at
    /// the position and rotation, active, returned to its pool after life seconds (at once for life <= 0);
    /// null for an empty path or a missing resource.
    engine::Node* SpawnEffect(const std::string& prefabName, glm::vec3 position, glm::quat rotation,
                              float life);
    /// The player's hit reached the armour's end; isAromrBroken: some armour was left.
    void OnPlayerHurt(bool isAromrBroken);
    /// Ends the hurt slow motion at once.
    void OnPlayerHurtEnd();
    /// One more drone of each of the player's drones.
    void DroneDouble();

    /// Living enemies and friends by unique id, in the order they joined; the player's drones.
    OrderedMap<int, ComponentHandle<Actor>> currentEnemies;
    OrderedMap<int, ComponentHandle<Actor>> currentFriends;
    OrderedMap<int, ComponentHandle<Actor>> PlayerDrones;
    /// Living enemies by the spawn-point group of their record.
    OrderedMap<std::string, int> AliveEnemiesBySpawnPointHead;
    /// Living enemies that came from the spawner's reserve and from preset anchors.
    int AliveEnemyCountFromEnemySpawnerReserve = 0;
    int AliveEnemyCountFromPreset = 0;
    /// Characters the enemies must target.
    std::vector<ComponentHandle<Actor>> EnemyForceTargets;
    /// Props that vanish when a zone is completed, kept by the props themselves.
    std::vector<ComponentHandle<PropBase>> DespawnOnWaveClearProps;
    /// The grenades in flight; destroyed when a zone is completed.
    std::vector<engine::Handle<engine::Node>> FlyingGrenade;
    /// Destroys every grenade still in flight and empties the list (the zone's completion).
    void DestroyFlyingGrenades();
    /// The summon queue and the game time of its last release.
    std::deque<SummonInfo> WaitToSummoned;
    float lastSummonTime = 0.0f;
    /// Drones set up in this battle.
    int DroneCount = 0;
    /// The player motor's weapon-changed handler, so a player object taken again from its pool gets one.
    ComponentHandle<CharacterMotor> weaponChangedMotor;
    int weaponChangedHandler = 0;

    // ================================================================================================
    // Frame work, culling and crosshair (GameWorldFrame.cpp)
    // ================================================================================================

    /// Each frame, physics step and late frame (nothing while suspended).
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    /// True when the point is in front of the main camera and inside the viewport; viewPos is its viewport
    /// point (mirrored when behind, zero without a camera).
    bool IsInView(glm::vec3 worldPos, glm::vec3& viewPos);
    /// Culls the registered scenery when the camera moved or turned (every frame under a super-fire
    /// camera): near renderers draw within the cull distance and the view, far ones within the view's
    /// angle; the others only cast shadows. A renderer destroyed while registered leaves its table here.
    void UpdateCameraCull();
    /// Every culled renderer drawn again (the super fire's cut-scene).
    void ResetCameraCull();
    /// Places the HUD crosshair on the aim point and sets its alpha. Allocates nothing.
    void UpdateCrossHair(glm::vec3 aimPosition, float alpha);
    /// The crosshair of that id ("1001" when empty) under `CrossHairInst`; a missing one keeps the last.
    void ChangeCrossHair(const std::string& id);
    /// The aim point and alpha of the last `UpdateCrossHair`.
    glm::vec3 CrossHairAimPosition() const { return lastCrossHairPosition; }
    float CrossHairAlpha() const { return _crossHairAlpha; }
    /// Remaining hurt slow motion in unscaled seconds.
    float StartHurtEffect() const { return startHurtEffect; }

    std::vector<glm::vec2> OutOfViewPosList;
    std::vector<float> OutOfViewEnemyDistanceList;
    std::vector<glm::vec2> CoverPosList;
    float addBattleTimeInterval = 5.0f;
    float lastAddBattleTimeTime = 0.0f;
    float startHurtEffect = 0.0f;
    /// Culled scenery renderers by instance id: near (distance and frustum) and far (angle).
    std::unordered_map<int, engine::Handle<engine::Renderer>> Renderers;
    std::unordered_map<int, engine::Handle<engine::Renderer>> FarRenderers;
    glm::vec3 lastCameraPosition{0.0f};
    glm::quat lastCameraRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 lastCrossHairPosition{0.0f};

    // ================================================================================================
    // IBattleWorld: the running battle as the profile sees it (GameWorldSnapshot.cpp)
    // ================================================================================================

    BattleInfluences& Influences() override { return influences; }
    BattleProgress& Progress() override { return *this; }
    MenuBattleState& Menu() override;
    RandomEventProgress& RandomEvents() override;
    std::vector<ZoneLinkInfo> ZoneChain() const override;
    void ReplayReward(const RewardInfo& reward) override;
    std::vector<int> PlayerDroneIds() const override;
    void ReplacePlayerDrones(const std::vector<int>& actorIds) override;
    PlayerHealthValues PlayerHealth() const override;
    void SetPlayerHealth(const PlayerHealthValues& health) override;
    OrderedMap<int, WeaponStatus> PlayerGuns() const override;
    int CurrentSlotId() const override;
    void SetCurrentSlotId(int slotId) override;
    void AddPlayerWeapon(int slotId, const WeaponStatus& status) override;
    ActiveSkillState PlayerActiveSkill() const override;
    void ReplaceActiveSkill(const ActiveSkillState& skill) override;
    ThrowItemState PlayerThrowItem() const override;
    void ReplaceThrowItem(int weaponId, int count) override;
    std::vector<int> PlayerPassableBuffIds() const override;
    std::vector<int> PlayerAttachedBuffIds() const override;

    // --- component callbacks ------------------------------------------------------------------------
    void Load(const nlohmann::json& fields);
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine DelayBuffRelive(float health);
    /// Despawns every actor of the table whose object still exists and empties it.
    static void DespawnActors(OrderedMap<int, ComponentHandle<Actor>>& table);
    /// The enemies, friends and drones despawned, their tables and the alive counters emptied.
    void DespawnRegistries();
    /// The anchor the player enters a zone at: "100" spawn point, else cover point "100", "101", the first.
    static engine::Node* ZoneEntryAnchor(const ZoneTemplateInfo& levelInfo);
    /// The index of the last cover point named "101", 0 when none.
    int FirstCoverIndex() const;

    bool _hasFoundPlayer = false;
    ComponentHandle<engine::Camera> _mainCamera;
    float _crossHairAlpha = 0.0f;
    bool _hasCrossHairPosition = false;
};

}  // namespace game
