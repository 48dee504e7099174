#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Routine.h"
#include "game/actors/ComponentHandle.h"
#include "game/core/OrderedMap.h"
#include "game/data/IBattleWorld.h"
#include "game/world/StatisticsBattleRewardSelectedInfo.h"

namespace engine {
class Camera;
class Material;
class Template;
}  // namespace engine

namespace game {

class Actor;
class BattleRandomEventManager;
class Cover;
class PropBase;

/// The battle world controller, a component of the boot scene that lives for the whole run: it makes the
/// game's object pool on its first frame and releases it when destroyed; the pause evaluation suspends it.
/// What it holds so far is what start-up, the pause and the actors need: the current player, the zone's
/// player cover points, the damage-number template, the armour-break reaction, the actor tables and
/// counters with the removals of a death, the found-player flag, the wave and special-attack counters,
/// the next-area target and the actors' four looks. Its battle progress is the record the battle snapshot
/// reads (`BattleProgress`), so the world serves it as it is. Zones, points, experience, the battle's
/// start and end and the world's frame updates come with the battle world's own work.
///
/// Template fields: "HitEnemyNumberPrefab" (resource path of the floating damage number's template).
class GameWorld : public engine::ComponentOf<GameWorld>, public BattleProgress {
public:
    static inline GameWorld* Instance = nullptr;

    /// True while a battle runs: false without a world. Until the main menu's battle state exists, the
    /// world's `BattleRunning` flag stands for "the menu's state is Playing, won or lost".
    static bool IsRunning();
    /// The stat-modifier records of the battle world in use (`IBattleWorld::Current`); without one, a
    /// set of default records.
    static const BattleInfluences& CurrentInfluences();

    /// True while any pause flag is set: the world's updates do nothing.
    bool IsSuspended = false;
    /// A battle is running (see IsRunning).
    bool BattleRunning = false;
    /// The roll offset of the battle camera that the camera shaker drives and eases back to zero.
    glm::vec3 CurrentShakeAngles{0.0f};
    /// The zone's player cover points, by cover index.
    std::vector<engine::Handle<engine::Node>> PlayerCovers;
    /// The zone's camera viewer points; a viewer belongs to the player cover point of the same name.
    std::vector<engine::Handle<engine::Node>> PlayerViewers;
    /// The root of the HUD's crosshair (none outside a battle); the player input shows it only outside
    /// look-around mode. Its canvas group, when it has one, takes the crosshair's alpha.
    engine::Handle<engine::Node> CrossHairRoot;
    /// Game time at which the current zone was completed (the camera eases its corner shift away after).
    float ZoneCompleteTime = -1000.0f;
    /// A scene change between zones is under way (the player is not sent back to its cover meanwhile).
    bool IsSceneChanging = false;
    /// Cover point (by the instance id of its node) to the cover it belongs to; filled with the zone's
    /// points by the battle world's own work.
    std::unordered_map<int, ComponentHandle<Cover>> PlayerCoversDict;
    /// True once the current zone's waves are done: the motors' cover-plane update and cover offset moves
    /// stop changing the characters. Set and cleared by the zone work to come.
    bool IsZoneCompleted = false;
    /// The template of the floating damage number.
    std::shared_ptr<const engine::Template> HitEnemyNumberPrefab;
    /// The player's actor of the running battle; none outside a battle (and once the actor is gone).
    ComponentHandle<Actor> CurrentPlayer;
    /// Materials of the actors' transparent, camouflage, frozen and hologram looks, loaded when the world
    /// is made.
    std::shared_ptr<engine::Material> TransparentMaterial, PlayerOpticalCamouflageMaterial, FrozenMaterial,
        HologramMaterial;

    /// Living enemies and friends by unique id, in the order they joined.
    OrderedMap<int, ComponentHandle<Actor>> currentEnemies;
    OrderedMap<int, ComponentHandle<Actor>> currentFriends;
    /// Living enemies by the spawn-point group of their record.
    OrderedMap<std::string, int> AliveEnemiesBySpawnPointHead;
    /// Living enemies that came from the spawner's reserve and from preset anchors.
    int AliveEnemyCountFromEnemySpawnerReserve = 0;
    int AliveEnemyCountFromPreset = 0;
    /// Characters the enemies must target.
    std::vector<ComponentHandle<Actor>> EnemyForceTargets;
    /// Props that vanish when a zone is completed, kept by the props themselves (`PropBase::Init` adds,
    /// `PropBase::ForceDespawn` removes); the zone's completion that despawns them comes with the battle
    /// world's own work.
    std::vector<ComponentHandle<PropBase>> DespawnOnWaveClearProps;
    /// Drones set up in this battle.
    int DroneCount = 0;
    /// Game time at which the current wave started.
    float WaveStartTime = 0.0f;
    /// Hits of explosive-weapon characters on the player.
    int HitByExplosiveEnemyTimes = 0;
    /// The special attack was used in this battle.
    bool UsedSuperFire = false;
    /// The wave at which the special attack's energy was first full; negative until then.
    int FirstSuperFireEnergyFullSubLevel = -1;
    /// Game time at which the energy became full.
    float SuperFireEnergyFullTime = 0.0f;
    /// The cover or point the player must reach to open the next area, and whether it was reached.
    bool NextAreaTargetUsed = false;
    ComponentHandle<game::Cover> NextAreaTargetCover;
    glm::vec3 NextAreaTargetPos{0.0f};
    /// The next wave waits for the player's arrival at the next-area target.
    bool IsWaitingEnemySpawn = false;
    /// The battle's random events (a new one per battle comes with the battle's start).
    std::shared_ptr<BattleRandomEventManager> BREManager;

    /// The enemies of the current wave have found the player.
    bool HasFoundPlayer() const { return hasFoundPlayer_; }
    /// Stores the flag. A change with a player fires the player's found buffs: turning true,
    /// `OnEnterFoundTarget` one second of game time later if the player is still there (and the tutorial
    /// hears it on wave 7); turning false, `OnExitFoundTarget` at once.
    void SetHasFoundPlayer(bool value);

    /// Every death ends here: the actor leaves the enemy or friend table (an enemy also lowers its
    /// spawn-point group's count, not below 0, and the preset or reserve counter by its spawn origin), the
    /// forced targets when it is one, and its master's summons; its master is cleared.
    void OnActorDied(Actor* actor);
    /// The battle's weapon statistics by weapon id: shown, chosen and replaced counts (reported and
    /// emptied when the battle is left, with the menu's work).
    OrderedMap<int, StatisticsBattleRewardSelectedInfo> AllGunRewardStatisticsInfoDic;
    /// Adds one to the weapon's shown (ShowTimes), chosen (SelectedTimes) or replaced (ReplaceTimes)
    /// count, making its record on first use; a video choice counts nothing here.
    void StatisticsAllGunReward(StatisticsParmType parmType, int weaponId);
    /// The living enemy nearest to origin strictly within maxSqrtDist (the earlier one in the enemy table
    /// on a tie), skipping the actor of origin itself with withoutOrigin; none when there is none.
    Actor* FindDistanceClosestEnemy(const engine::Node* origin, bool withoutOrigin, float maxSqrtDist) const;

    /// Adds battle experience for a kill (true) or a wave clear (false); the experience and levels come
    /// with the battle world's own work.
    void PlayerAddExp(int exp, bool isEnemyDeadExp);
    /// Brings an actor of the table into the battle. With a master of the player's group: a friend,
    /// spawned through the battle hub from "Avatars/" + its `Prefab` (moved onto the navigation mesh within
    /// 2 unless the record ignores it), of the friend group, set up with its record and no AI override and
    /// registered among the friends; its `Master` is the master, and with deadWithMaster it joins the
    /// master's summons. It is returned. Otherwise an enemy would be queued for the wave spawner, which comes
    /// with the battle world's own work, and none is returned; so is none for an id the table lacks.
    Actor* SpawnActor(Actor* master, int id, glm::vec3 position, glm::quat rotation, bool deadWithMaster);
    /// A relive buff of the player: at the end of this frame "EventClosePlayerRelivePanel", the battle
    /// state back to Playing, the player's relive, its health set to health and refreshed (`Heal(0)`),
    /// then "EventTouchJoystickRecenter". The relive panels and the HUD reset come with the battle HUD.
    void OnBuffRelive(float health);

    /// The player lost health to a hit; armorWasUp tells whether armour was above 0 before it. With true
    /// raises "EventOnArmorBreak"; the armour-break hurt effect at the player's effect points comes with
    /// the battle world's own work. With false nothing happens.
    void OnPlayerHurt(bool armorWasUp);
    /// Places the HUD crosshair on the aim point: when the point differs from the last one it is turned
    /// into a screen point by the main camera and the crosshair root moves there (an overlay canvas,
    /// whose world x and y are screen pixels); the alpha goes to the root's canvas group every call.
    /// Without a crosshair root or a main camera only the values are kept. Allocates nothing.
    void UpdateCrossHair(glm::vec3 aimPosition, float alpha);
    /// The aim point and alpha of the last `UpdateCrossHair`.
    glm::vec3 CrossHairAimPosition() const { return _crossHairAimPosition; }
    float CrossHairAlpha() const { return _crossHairAlpha; }

    /// The cover of the player's cover point at index: none for an index out of range, a point that is
    /// gone or a point that belongs to no cover.
    Cover* GetPlayerCover(int coverIdx) const;

    /// The battle's camera rig (made by the battle's start to come; none until then).
    engine::Handle<engine::Node> CameraBase;
    /// The battle camera: the first camera among `CameraBase` and its descendants, looked up once and
    /// kept; null without a rig or while it has no camera.
    engine::Camera* MainCamera();
    /// A pooled effect by resource path (spawned by its template name when the pool knows it already), at
    /// the position and rotation, active, returned to its pool after life seconds (at once for life <= 0);
    /// null for an empty path or a missing resource.
    engine::Node* SpawnEffect(const std::string& prefabName, glm::vec3 position, glm::quat rotation,
                              float life);

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    GameWorld();

private:
    engine::Routine DelayBuffRelive(float health);

    bool hasFoundPlayer_ = false;

private:
    ComponentHandle<engine::Camera> _mainCamera;
    glm::vec3 _crossHairAimPosition{0.0f};
    bool _hasCrossHairAimPosition = false;
    float _crossHairAlpha = 0.0f;
};

}  // namespace game
